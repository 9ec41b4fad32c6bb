#pragma once
// The dependencies of one pack, as a Make-style dependency file (pack --depfile), for the
// build tool that runs the packer (Ninja, make; CMake's add_custom_command(DEPFILE)): the
// package depends on every file packed and on every folder scanned. A folder's time changes
// when an entry is added to it, removed or renamed, so a file deleted, a file renamed, an
// empty folder made or a file copied in with an old time all make the package out of date.
#include <filesystem>
#include <string>
#include <vector>

#include "packer/pack/folder_scan.h"

namespace quillspan::packer {

// Who reads the file: make has no way to write a ';' in a rule (it starts a recipe there),
// Ninja reads it as any other letter.
enum class DepfileReader { Make, Ninja };

// One path as a word of a dependency file, the way GCC writes them and GNU make and Ninja
// read them back: a blank or tab after a backslash (and every backslash before it doubled),
// "\#" for '#', "$$" for '$'. Throws InputError for a line break, which no rule can carry.
std::string DependencyWord(const std::string& utf8Path);

// "TARGET: PREREQUISITE..." with one prerequisite a line, ending with a line break.
std::string DependencyRule(const std::string& target,
                           const std::vector<std::string>& prerequisites);

// The folders and files of the tree scanned from root, and the other files the pack read
// (--icon, --stub), as absolute paths. For make, a folder or file whose path inside the
// tree holds a ';' is left out (its parent folder's time still tells when it is added or
// removed); a ';' in the root's own path or another file's is refused (InputError).
std::vector<std::string> PackPrerequisites(const std::filesystem::path& root,
                                           const ScannedTree& tree,
                                           const std::vector<std::string>& otherInputs,
                                           DepfileReader reader);

// Writes DependencyRule(target, prerequisites) to path, the target as given (as GCC writes
// its -o), with '/' for '\' on Windows; throws OutputError naming the file.
void WriteDepfile(const std::filesystem::path& path, const std::string& target,
                  const std::vector<std::string>& prerequisites);

}  // namespace quillspan::packer
