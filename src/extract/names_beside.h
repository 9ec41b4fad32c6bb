#pragma once
// Names of our own beside a target, for the files a run keeps in the target's folder while
// it works (a body on its way, a replaced file kept aside): "~quillspan-XXXXXXXX" and an
// extension, different for each attempt and each process, so a caller tries the next one
// when a name is taken.
#include <string>

namespace quillspan {

// target: a path whose last level is a file name.
std::wstring NameBeside(const std::wstring& target, unsigned attempt, const wchar_t* extension);

}  // namespace quillspan
