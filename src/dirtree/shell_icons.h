#pragma once
// Icons from the shell: the system image list of the size the tree's resolution asks for
// (owned by the shell, never freed here) and the index of a node's icon in it.
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quillspan::dirtree {

struct SystemImages {
  HIMAGELIST List = nullptr;  // null when the shell could not give it
  int ComputerImage = 0;      // the icon of the drives folder ("My Computer")
};

// iconSize: the small icons' width at the tree's resolution. The small-icon list is the
// system's resolution's; a screen of another resolution takes the shell's list closest
// to iconSize (its lists hold the same icons by the same indexes).
SystemImages LoadSystemImages(int iconSize);

// Of the icon widths the shell's lists have (0: a list that could not be had), the index
// of the one closest to wanted; a tie goes to the larger icons.
std::size_t ClosestIconSize(const int* widths, std::size_t count, int wanted);

// Icon indexes as the tree asks for them each time it draws a node.
//
// Asking the shell with a path makes it parse the path and look at the file; under Wine
// that costs about 11 ms per node in a folder of 10,000 entries (2 ms in a small one),
// so a screenful of such a folder took a quarter of a second to paint. Folders and most
// files are therefore asked for by type (no disk access), once per type: the answer
// depends on the extension alone. Only files whose type takes its icon from the file
// itself (programs, icons, shortcuts) and drives are asked for by path.
class ShellIcons {
 public:
  // Asked by path, once per drive until ForgetDrives: a drive is drawn often, and under
  // Wine each look-up by path costs milliseconds.
  int ForDrive(wchar_t letter);
  void ForgetDrives() { std::fill(std::begin(driveIcons_), std::end(driveIcons_), -1); }
  void ForgetDrive(wchar_t letter);
  // Any folder; open for an expanded one.
  int ForFolder(bool open);
  // A file named name, by its type; -1 when the type takes its icon from each file, which
  // ForFileAt then gives.
  int ForFileType(std::wstring_view name);
  int ForFileAt(const std::wstring& path) const;

 private:
  struct TypeIcon {
    bool ownIcons;  // each file brings its own
    int index;      // otherwise, the type's
  };
  TypeIcon LookUpType(const std::wstring& extension) const;
  int* DriveSlot(wchar_t letter);
  // By lower-case extension. A folder holds a few dozen types at most: a list is enough, and
  // the stub does without the code of a search tree.
  std::vector<std::pair<std::wstring, TypeIcon>> types_;
  int folderIcons_[2] = {-1, -1};           // closed, open
  int driveIcons_[26] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                         -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};  // a to z
};

}  // namespace quillspan::dirtree
