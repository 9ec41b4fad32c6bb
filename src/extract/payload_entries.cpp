#include "extract/payload_entries.h"

#include <windows.h>

#include "extract/message_numbers.h"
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

win::UniqueFile CreateNew(const std::wstring& path) {
  return win::UniqueFile(CreateFileW(win::ExtendedLengthPath(path).c_str(),
                                     GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                     FILE_ATTRIBUTE_NORMAL, nullptr));
}

// A new, empty file of ours in target's folder (a target is always its folder, a
// backslash and a plain name), to take the body until it is whole. Made with CREATE_NEW,
// so it never opens anything that was there.
win::UniqueFile CreateBeside(const std::wstring& target, std::wstring& path) {
  const std::size_t nameAt = target.rfind(L'\\') + 1;
  const DWORD seed = GetCurrentProcessId() * 2654435761u ^ GetTickCount();
  for (DWORD attempt = 0; attempt < 100; ++attempt) {
    wchar_t name[] = L"~quillspan-00000000.tmp";
    for (DWORD n = seed + attempt, i = 0; i < 8; ++i, n >>= 4) {
      name[18 - i] = L"0123456789abcdef"[n & 15];
    }
    path.assign(target, 0, nameAt);
    path += name;
    win::UniqueFile file = CreateNew(path);
    if (file) return file;
    const DWORD code = GetLastError();
    if (code != ERROR_FILE_EXISTS && code != ERROR_ALREADY_EXISTS) {
      throw win::Win32Error("CreateFileW", code);
    }
  }
  throw win::Win32Error("CreateFileW", ERROR_FILE_EXISTS);
}

enum class Failure { None, File, Run };

Failure FailureOf(const win::Win32Error& error) {
  return IsDiskFull(error.Code()) ? Failure::Run : Failure::File;
}

}  // namespace

EntryOutcome WriteEntry(const RunPayload& payload, const std::wstring& target,
                        bool expectAbsent) {
  const auto stop = [&] { return payload.stopRequested; };
  Failure failure = Failure::None;
  try {
    if (payload.links.FolderGoesThroughLink(target)) throw TargetBehindLinkError();
    // A fresh target is written under its own name, made with CREATE_NEW, which never opens
    // what is there: nothing need be looked at first (under Wine each look at a missing name
    // scans its folder). What is there already is looked at once: a link is not written
    // through, a folder is in the way, and a file is replaced in one step once the new one is
    // whole.
    std::wstring bodyPath = target;
    win::UniqueFile out = CreateNew(target);
    const bool replacing = !out;
    if (replacing) {
      const DWORD code = GetLastError();
      if (code != ERROR_FILE_EXISTS && code != ERROR_ALREADY_EXISTS) {
        throw win::Win32Error("CreateFileW", code);
      }
      if (expectAbsent) return EntryOutcome::InTheWay;
      const auto attributes = win::FileAttributes(target);
      if (attributes && (*attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        throw TargetBehindLinkError();
      }
      if (!attributes || (*attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        throw win::Win32Error("CreateFileW", code);
      }
      if (!win::ClearReadOnly(target)) throw TargetNotWritableError();
      out = CreateBeside(target, bodyPath);
    }
    try {
      payload.walk.WriteBody(
          [&](const void* chunk, std::size_t size) { WriteAll(out.get(), chunk, size); }, stop);
      // A time that cannot be set leaves the file as it is: the body is what matters.
      if (!payload.stopRequested) {
        win::SetLastWriteFromDosTime(out.get(), payload.walk.File().DosTime);
      }
    } catch (const win::Win32Error& error) {
      failure = FailureOf(error);
    } catch (...) {
      failure = Failure::Run;  // the payload itself is damaged (or cannot be read)
    }
    out.reset();
    if (failure != Failure::None || payload.stopRequested) {
      win::DeleteFileAt(bodyPath);
    } else if (replacing && !MoveFileExW(win::ExtendedLengthPath(bodyPath).c_str(),
                                         win::ExtendedLengthPath(target).c_str(),
                                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      // The target is held open or refused: it stays as it was.
      const DWORD code = GetLastError();
      win::DeleteFileAt(bodyPath);
      failure = FailureOf(win::Win32Error("MoveFileExW", code));
    }
  } catch (const win::Win32Error& error) {
    failure = FailureOf(error);
  } catch (...) {
    failure = Failure::File;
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
