#pragma once
// Icons from the shell: the small-icon system image list (owned by the shell, never
// freed here) and the index of a node's icon in it.
#include <windows.h>
#include <commctrl.h>

#include <cstdint>
#include <map>
#include <string>

namespace quillspan::dirtree {

struct SystemImages {
  HIMAGELIST List = nullptr;  // null when the shell could not give it
  int ComputerImage = 0;      // the icon of the drives folder ("My Computer")
};

SystemImages LoadSystemImages();

// Icon indexes as the tree asks for them each time it draws a node.
//
// Asking the shell with a path makes it parse the path and look at the file; under Wine
// that costs about 11 ms per node in a folder of 10,000 entries (2 ms in a small one),
// so a screenful of such a folder took a quarter of a second to paint. Folders and most
// files are therefore asked for by type, from the attributes the listing gave (no disk
// access); only files whose type takes its icon from the file itself (programs, icons,
// shortcuts) and drives are asked for by path.
class ShellIcons {
 public:
  int ForDrive(wchar_t letter) const;
  // path without a trailing backslash; open for an expanded folder.
  int ForFolder(const std::wstring& path, bool open) const;
  int ForFile(const std::wstring& path, std::uint32_t attributes);

 private:
  bool TypeHasOwnIcons(const std::wstring& extension);
  std::map<std::wstring, bool> ownIconTypes_;  // by lower-case extension
};

}  // namespace quillspan::dirtree
