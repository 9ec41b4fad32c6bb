#include "extract/payload_entries.h"

#include <windows.h>

#include "extract/kept_files.h"
#include "extract/message_numbers.h"
#include "extract/names_beside.h"
#include "extract/screen.h"
#include "package/errors.h"
#include "win/file_system.h"
#include "win/handle.h"
#include "win/win_error.h"

namespace quillspan {
namespace {

// The read-only attribute of an existing target could not be cleared.
class TargetNotWritableError : public Error {
 public:
  TargetNotWritableError() : Error("the target cannot be prepared") {}
};

// The target, or a folder on its way below the destination root, is a junction or a
// symbolic link.
class TargetBehindLinkError : public Error {
 public:
  TargetBehindLinkError() : Error("the target lies behind a link") {}
};

// No room left for the body: every later file would meet the same full disk.
bool IsDiskFull(DWORD code) { return code == ERROR_DISK_FULL || code == ERROR_HANDLE_DISK_FULL; }

void WriteAll(HANDLE file, const void* data, std::size_t size) {
  DWORD written = 0;
  if (!WriteFile(file, data, static_cast<DWORD>(size), &written, nullptr)) {
    win::ThrowLastError("WriteFile");
  }
  if (written != size) throw win::Win32Error("WriteFile", ERROR_DISK_FULL);
}

// Made new, never opening what is there: not even a link there, dangling or not, is
// followed. DELETE access lets a failed body be deleted through this handle.
win::UniqueFile CreateNew(const std::wstring& path, DWORD share) {
  return win::UniqueFile(CreateFileW(
      win::ExtendedLengthPath(path).c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, share, nullptr,
      CREATE_NEW, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
}

bool AlreadyThere(DWORD code) { return code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS; }

// A new, empty file of ours in target's folder (a target is always its folder, a
// backslash and a plain name), to take the body until it is whole. Others may rename it
// while it is open, so that it can take the target's name before its handle is closed.
win::UniqueFile CreateBeside(const std::wstring& target, std::wstring& path) {
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    path = NameBeside(target, attempt, L".tmp");
    win::UniqueFile file = CreateNew(path, FILE_SHARE_DELETE);
    if (file) return file;
    const DWORD code = GetLastError();
    if (!AlreadyThere(code)) throw win::Win32Error("CreateFileW", code);
  }
  throw win::Win32Error("CreateFileW", ERROR_FILE_EXISTS);
}

// The existing entry at target, looked at through a handle of its own, so that what is
// checked is what is changed. Its read-only attribute is cleared for the replacement;
// returns the attributes it had, and tells which file it is.
DWORD PrepareReplacement(const std::wstring& target, DWORD createCode,
                         win::FileIdentity& identity) {
  win::UniqueFile entry =
      win::OpenEntryItself(target, FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES);
  if (entry) identity = win::IdentityOf(entry.get());
  const auto attributes = entry ? win::AttributesOf(entry.get()) : std::nullopt;
  if (attributes && (*attributes & FILE_ATTRIBUTE_REPARSE_POINT)) throw TargetBehindLinkError();
  if (!attributes || (*attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    throw win::Win32Error("CreateFileW", createCode);
  }
  if ((*attributes & FILE_ATTRIBUTE_READONLY) &&
      !win::SetAttributesOf(entry.get(), *attributes & ~DWORD(FILE_ATTRIBUTE_READONLY))) {
    throw TargetNotWritableError();
  }
  return *attributes;
}

// The old file of a replacement, prepared (its read-only attribute cleared) when made.
// Unless the new file takes its place, the old one gets its attributes back on the way out,
// whatever ends the write: a cancel, a failure, or a refused rename.
class ReplacedFile {
 public:
  ReplacedFile(const std::wstring& target, DWORD createCode)
      : target_(target), attributes_(PrepareReplacement(target, createCode, identity_)) {}
  ~ReplacedFile() {
    if (replaced_ || !(attributes_ & FILE_ATTRIBUTE_READONLY)) return;
    win::UniqueFile entry =
        win::OpenEntryItself(target_, FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES);
    const auto now = entry ? win::AttributesOf(entry.get()) : std::nullopt;
    if (now && !(*now & FILE_ATTRIBUTE_REPARSE_POINT))
      win::SetAttributesOf(entry.get(), attributes_);
  }
  ReplacedFile(const ReplacedFile&) = delete;
  ReplacedFile& operator=(const ReplacedFile&) = delete;

  DWORD Attributes() const { return attributes_; }
  const win::FileIdentity& Identity() const { return identity_; }
  // The new file has its name; the old one is kept aside with its attributes recorded.
  void Replaced() { replaced_ = true; }

 private:
  const std::wstring& target_;
  win::FileIdentity identity_;  // before attributes_, which reads it
  DWORD attributes_;
  bool replaced_ = false;
};

// The file a body goes to: deleted through its own handle when it is closed, before
// anything else can take its name, unless the body was written whole and kept.
class BodyFile {
 public:
  explicit BodyFile(win::UniqueFile file) : file_(std::move(file)) {}
  BodyFile(BodyFile&&) = default;
  BodyFile& operator=(BodyFile&&) = default;
  ~BodyFile() {
    if (file_ && !kept_) win::DeleteWhenClosed(file_.get());
  }
  HANDLE Handle() const { return file_ ? file_.get() : nullptr; }
  void Keep() { kept_ = true; }

 private:
  win::UniqueFile file_;
  bool kept_ = false;
};

enum class Failure { None, File, Run };

Failure FailureOf(const win::Win32Error& error) {
  return IsDiskFull(error.Code()) ? Failure::Run : Failure::File;
}

// The whole body, at bodyPath, takes the target's place: the old file is kept aside first,
// and comes back at once when the body cannot take its name.
void TakeThePlace(const RunPayload& payload, const std::wstring& bodyPath,
                  const std::wstring& target, DWORD oldAttributes) {
  const DWORD cleared = oldAttributes & ~DWORD(FILE_ATTRIBUTE_READONLY);
  const auto kept = SetAside(target, cleared);
  // Held open or refused by another program: it stays as it was.
  if (!kept) throw win::Win32Error("MoveFileExW", GetLastError());
  if (!win::RenameEntry(bodyPath, target)) {
    const DWORD code = GetLastError();
    // It left that name a moment ago; should it not go back, it waits, whole, where it was
    // kept.
    PutBack({target, *kept, oldAttributes});
    throw win::Win32Error("MoveFileExW", code);
  }
  // A file kept for this target already was the user's; this one was the run's own.
  if (!payload.writes.KeepAside({target, *kept, oldAttributes})) win::DeleteFileAt(*kept);
}

// The run's own earlier file at target makes room for the whole body at bodyPath: deleted
// through a handle that shows it is that file, not one put there meanwhile.
void ReplaceRunsOwn(const std::wstring& bodyPath, const std::wstring& target,
                    const win::FileIdentity& identity) {
  {
    win::UniqueFile entry = win::OpenEntryItself(target, DELETE | FILE_READ_ATTRIBUTES);
    if (!entry || !(win::IdentityOf(entry.get()) == identity) ||
        !win::DeleteWhenClosed(entry.get())) {
      throw win::Win32Error("SetFileInformationByHandle", ERROR_ACCESS_DENIED);
    }
  }
  if (!win::RenameEntry(bodyPath, target)) win::ThrowLastError("MoveFileExW");
}

}  // namespace

EntryOutcome WriteEntry(const RunPayload& payload, const std::wstring& target, bool expectAbsent) {
  const auto stop = [&] { return payload.stopRequested; };
  Failure failure = Failure::None;
  try {
    if (payload.links.FolderGoesThroughLink(target)) throw TargetBehindLinkError();
    // A fresh target is written under its own name, made with CREATE_NEW: nothing need be
    // looked at first (under Wine each look at a missing name scans its folder). What is
    // there already is looked at once: a link is not written through, a folder is in the
    // way, and a file is replaced once the new one is whole.
    std::wstring bodyPath = target;
    std::optional<ReplacedFile> old;  // declared before the body: closed after it
    BodyFile body(CreateNew(target, 0));
    if (!body.Handle()) {
      const DWORD code = GetLastError();
      if (!AlreadyThere(code)) throw win::Win32Error("CreateFileW", code);
      if (expectAbsent) return EntryOutcome::InTheWay;
      old.emplace(target, code);
      body = BodyFile(CreateBeside(target, bodyPath));
    }
    payload.walk.WriteBody(
        [&](const void* chunk, std::size_t size) { WriteAll(body.Handle(), chunk, size); }, stop);
    if (!payload.stopRequested) {
      // A time that cannot be set leaves the file as it is: the body is what matters.
      win::SetLastWriteFromDosTime(body.Handle(), payload.walk.File().DosTime);
      const win::FileIdentity identity = win::IdentityOf(body.Handle());
      if (old) {
        if (const auto own = payload.writes.PlaceWrittenAs(old->Identity())) {
          ReplaceRunsOwn(bodyPath, target, old->Identity());
          payload.writes.FileGone(*own);
        } else {
          TakeThePlace(payload, bodyPath, target, old->Attributes());
        }
        old->Replaced();
      }
      body.Keep();
      payload.writes.FileWritten(payload.place, identity);
    }
  } catch (const win::Win32Error& error) {
    failure = FailureOf(error);
  } catch (const PackageError&) {
    failure = Failure::Run;  // the payload itself is damaged
  } catch (const ReadError&) {
    failure = Failure::Run;  // the package cannot be read on
  } catch (...) {
    failure = Failure::File;  // this target alone: behind a link, or not writable
  }
  if (failure == Failure::None) {
    return payload.stopRequested ? EntryOutcome::NotWritten : EntryOutcome::Written;
  }
  // Nothing more is read when the run ends here; otherwise the next file must get its own
  // bytes (the walk knows how much of this body is left). A payload found broken on the
  // way ends the run too.
  if (failure == Failure::File && !payload.stopRequested && !payload.walk.DiscardBody(stop)) {
    failure = Failure::Run;
  }
  payload.screen.ShowMessage(message::kFileCopyProblem, target);
  return failure == Failure::Run ? EntryOutcome::RunEnds : EntryOutcome::Failed;
}

EntryOutcome SkipEntry(const RunPayload& payload, const std::wstring& target) {
  try {
    payload.walk.SkipBody([&] { return payload.stopRequested; });
    return EntryOutcome::NotWritten;
  } catch (...) {
    payload.screen.ShowMessage(message::kFileCopyProblem, target);
    return EntryOutcome::RunEnds;
  }
}

EntryOutcome DiscardEntry(const RunPayload& payload) {
  return payload.walk.DiscardBody([&] { return payload.stopRequested; }) ? EntryOutcome::NotWritten
                                                                         : EntryOutcome::RunEnds;
}

}  // namespace quillspan
