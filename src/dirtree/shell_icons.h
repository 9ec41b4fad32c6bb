#pragma once
// Icons from the shell: the small-icon system image list (owned by the shell, never
// freed here) and the index of a path's icon in it.
#include <windows.h>
#include <commctrl.h>

#include <string>

namespace quillspan::dirtree {

struct SystemImages {
  HIMAGELIST List = nullptr;  // null when the shell could not give it
  int ComputerImage = 0;      // the icon of the drives folder ("My Computer")
};

SystemImages LoadSystemImages();

// The system icon index of path (a drive root, or a folder or file without a trailing
// backslash); the open form for an expanded folder. 0 when the shell has no answer.
int SystemIconIndex(const std::wstring& path, bool open);

}  // namespace quillspan::dirtree
