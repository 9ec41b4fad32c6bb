#pragma once
// Where a file the packer writes may go: a new name or a regular file, which is replaced,
// never written through. A device, a FIFO or a socket is refused: a package written in its
// place took the machine's /dev/null away.
#include <filesystem>

namespace quillspan::packer {

// The file `pack -o` writes. A symbolic link is followed to the file it names, as cp and
// compilers do, so the link stays and the file behind it is replaced; a dangling link gives
// the name it points to. Throws OutputError for a folder, for anything CheckReplaceable
// refuses, and for a chain of links that does not end.
std::filesystem::path ResolveOutputTarget(const std::filesystem::path& output);

// Throws OutputError unless nothing or a regular file is at target (not followed).
void CheckReplaceable(const std::filesystem::path& target);

}  // namespace quillspan::packer
