#pragma once
// What a node of the folder tree stands for. Every node owns one TItemInfo.
#include <cstdint>

namespace quillspan::dirtree {

// The values order the nodes: a parent's folders come before its files.
enum TNodeKind : std::uint8_t {
  nkComputer = 0,
  nkDrive = 1,
  nkFolder = 2,
  nkFile = 3,
  nkPlaceholder = 4,  // stands for contents not yet read; never shown
};

struct TItemInfo {
  TNodeKind Kind = nkPlaceholder;
  // Drive: kDriveMediaCanChange or 0. Folder or file: the attribute bits of its directory
  // entry as listed. Root and placeholder: 0.
  std::uint32_t Flags = 0;
};

inline constexpr std::uint32_t kDriveMediaCanChange = 1;

}  // namespace quillspan::dirtree
