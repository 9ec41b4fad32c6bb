#pragma once
// What a node of the folder tree stands for. Every node owns one NodeInfo.
#include <cstdint>

namespace quillspan::dirtree {

// The values order the nodes: a parent's folders come before its files.
enum NodeKind : std::uint8_t {
  kComputerNode = 0,
  kDriveNode = 1,
  kFolderNode = 2,
  kFileNode = 3,
  kPlaceholderNode = 4,  // stands for contents not yet read; never shown
};

struct NodeInfo {
  NodeKind Kind = kPlaceholderNode;
  // Drive: kDriveMediaCanChange or 0. Folder or file: the attribute bits of its directory
  // entry as listed. Root and placeholder: 0.
  std::uint32_t Flags = 0;
};

inline constexpr std::uint32_t kDriveMediaCanChange = 1;

}  // namespace quillspan::dirtree
