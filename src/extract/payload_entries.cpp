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

void WriteAll(HANDLE file, const void* data, std::size_t size) {
  DWORD written = 0;
  if (!WriteFile(file, data, static_cast<DWORD>(size), &written, nullptr)) {
    win::ThrowLastError("WriteFile");
  }
  if (written != size) throw win::Win32Error("WriteFile", ERROR_DISK_FULL);
}

}  // namespace

void WriteEntry(const RunPayload& payload, const std::wstring& target) {
  const auto stop = [&] { return payload.stopRequested; };
  bool failed = false;
  try {
    if (win::FileExists(target) && !win::ClearReadOnly(target)) throw TargetNotWritableError();
    win::UniqueFile out(CreateFileW(target.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                    CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!out) win::ThrowLastError("CreateFileW");
    try {
      payload.walk.WriteBody(
          [&](const void* chunk, std::size_t size) { WriteAll(out.get(), chunk, size); }, stop);
      // A time that cannot be set leaves the file as it is: the body is what matters.
      if (!payload.stopRequested) {
        win::SetLastWriteFromDosTime(out.get(), payload.walk.File().DosTime);
      }
    } catch (...) {
      failed = true;
    }
    out.reset();
    if (payload.stopRequested) win::DeleteFileAt(target);
  } catch (...) {
    failed = true;
  }
  if (!failed) return;
  // A payload that is itself broken (cut off or corrupt) fails again for every later file,
  // which reports it for itself; this one is reported below.
  if (!payload.stopRequested) payload.walk.DiscardBody(stop);
  payload.screen.ShowMessage(message::kFileCopyProblem, target);
}

void SkipEntry(const RunPayload& payload, const std::wstring& target) {
  try {
    payload.walk.SkipBody([&] { return payload.stopRequested; });
  } catch (...) {
    payload.screen.ShowMessage(message::kFileCopyProblem, target);
  }
}

void DiscardEntry(const RunPayload& payload) {
  payload.walk.DiscardBody([&] { return payload.stopRequested; });
}

}  // namespace quillspan
