#pragma once
// The machine's drives as the tree shows them: which letters exist, what kind of drive
// each is, and its volume label.
#include <windows.h>

#include <functional>
#include <string>

namespace quillspan::dirtree {

// The system calls the tree asks about drives. Tests give their own, to have drive kinds
// (removable, CD-ROM, remote) that the test machine does not have.
struct DriveServices {
  std::function<DWORD()> LogicalDrives;                 // bit 0 for a, bit 1 for b, ...
  std::function<UINT(wchar_t letter)> DriveType;         // a DRIVE_* value
  std::function<std::wstring(wchar_t letter)> VolumeLabel;  // empty when it cannot be read
};

DriveServices SystemDriveServices();

// The label with critical-error prompts off, so that an empty floppy or disc drive fails
// quietly instead of asking for a medium; empty when the read fails.
std::wstring ReadVolumeLabel(wchar_t letter);

// The label bracketed and converted to the letter's case: "[win98]" for c and WIN98.
std::wstring FormatDriveLabel(wchar_t letter, std::wstring label);

// ReadVolumeLabel then FormatDriveLabel.
std::wstring DriveLabel(wchar_t letter);

// A drive node's text: "c: [win98]".
inline std::wstring DriveText(wchar_t letter, const std::wstring& bracketedLabel) {
  return std::wstring{letter, L':', L' '} + bracketedLabel;
}

// "c:\" for c.
inline std::wstring DriveRoot(wchar_t letter) { return {letter, L':', L'\\'}; }

}  // namespace quillspan::dirtree
