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
class ECreateError : public Error {
 public:
  ECreateError() : Error("the target cannot be prepared") {}
};

void Discard(const Payload& payload, std::int64_t bytes) {
  try {
    CopyBody(payload.stream, bytes, {}, [&] { return payload.stopRequested; });
  } catch (...) {
    // The payload itself is broken (cut off or corrupt): every later file meets the same
    // error and reports it for itself; this one has been reported already.
  }
}

void WriteAll(HANDLE file, const void* data, std::size_t size) {
  DWORD written = 0;
  if (!WriteFile(file, data, static_cast<DWORD>(size), &written, nullptr)) {
    win::ThrowLastError("WriteFile");
  }
  if (written != size) throw win::EWin32Error("WriteFile", ERROR_DISK_FULL);
}

}  // namespace

void WriteEntry(const Payload& payload, const TZData& file, const std::wstring& target) {
  std::int64_t consumed = 0;  // bytes of this body taken out of the stream so far
  bool failed = false;
  try {
    if (win::FileExists(target) && !win::ClearReadOnly(target)) throw ECreateError();
    win::UniqueFile out(CreateFileW(target.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                    CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!out) win::ThrowLastError("CreateFileW");
    try {
      CopyBody(
          payload.stream, file.Size,
          [&](const void* chunk, std::size_t size) {
            consumed += static_cast<std::int64_t>(size);
            WriteAll(out.get(), chunk, size);
          },
          [&] { return payload.stopRequested; });
      // A time that cannot be set leaves the file as it is: the body is what matters.
      if (!payload.stopRequested) win::SetLastWriteFromDosTime(out.get(), file.Age);
    } catch (...) {
      failed = true;
    }
    out.reset();
    if (payload.stopRequested) win::DeleteFileAt(target);
  } catch (...) {
    failed = true;
  }
  if (!failed) return;
  if (!payload.stopRequested) Discard(payload, file.Size - consumed);
  payload.screen.ShowMessage(message::kFileCopyProblem, target);
}

void SkipEntry(const Payload& payload, const TZData& file, const std::wstring& target) {
  try {
    CopyBody(payload.stream, file.Size, {}, [&] { return payload.stopRequested; });
  } catch (...) {
    payload.screen.ShowMessage(message::kFileCopyProblem, target);
  }
}

void DiscardEntry(const Payload& payload, const TZData& file) { Discard(payload, file.Size); }

}  // namespace quillspan
