/*
 * Backs the tree's drive questions with Win32 calls: a label is read with error prompts off, then
 * cased and bracketed, so an unreadable one ends up as "[]".
 */
#include "dirtree/drives.h"

namespace quillspan::dirtree {
namespace {

// Sets the process error mode for one label read and restores it on every path.
class CriticalErrorsOff {
 public:
  CriticalErrorsOff() : previous_(SetErrorMode(SEM_FAILCRITICALERRORS)) {}
  ~CriticalErrorsOff() { SetErrorMode(previous_); }
  CriticalErrorsOff(const CriticalErrorsOff&) = delete;
  CriticalErrorsOff& operator=(const CriticalErrorsOff&) = delete;

 private:
  UINT previous_;
};

}  // namespace

DriveServices SystemDriveServices() {
  return {
      [] { return GetLogicalDrives(); },
      [](wchar_t letter) { return GetDriveTypeW(DriveRoot(letter).c_str()); },
      ReadVolumeLabel,
  };
}

std::wstring ReadVolumeLabel(wchar_t letter) {
  // Has to outlive the volume query below, since its destructor puts the previous error mode back.
  CriticalErrorsOff quiet;
  wchar_t name[MAX_PATH + 1];
  name[0] = 0;
  if (!GetVolumeInformationW(DriveRoot(letter).c_str(), name, MAX_PATH + 1, nullptr, nullptr,
                             nullptr, nullptr, 0))
    return {};
  return name;
}

std::wstring FormatDriveLabel(wchar_t letter, std::wstring label) {
  if (!label.empty()) {
    const DWORD length = static_cast<DWORD>(label.size());
    // Capitals come before L'a' (0x61), so C, 0x43, turns win98 into WIN98, while c turns WIN98
    // into win98.
    if (letter >= L'a')
      CharLowerBuffW(label.data(), length);
    else
      CharUpperBuffW(label.data(), length);
  }
  return L'[' + label + L']';
}

std::wstring DriveLabel(wchar_t letter) { return FormatDriveLabel(letter, ReadVolumeLabel(letter)); }

}  // namespace quillspan::dirtree
