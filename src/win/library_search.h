#pragma once
// Where the program may load libraries from. A package is usually started from a
// downloads folder, where anybody can leave a DLL named like one that the shell, the
// theming engine or COM loads by name later on; Windows looks in the program's own folder
// first unless told otherwise.

namespace quillspan::win {

// Restricts every later library load by name to the system folder. Uses
// SetDefaultDllDirectories where the system has it, and otherwise at least takes the
// current folder out of the search with SetDllDirectoryW(L""). Call it first of all.
void RestrictLibrarySearch();

}  // namespace quillspan::win
