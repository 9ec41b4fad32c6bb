#pragma once
// Which directory entries the tree lists: a set of attribute kinds held in one byte,
// bit n for kind n. Kinds 0 to 5 are the file attribute bits 0x01 to 0x20 themselves,
// which is what makes SearchMask a mask of the set.
#include <cstdint>
#include <initializer_list>

namespace quillspan::dirtree {

enum EntryAttribute : std::uint8_t {
  kReadOnlyAttr = 0,     // 0x01
  kHiddenAttr = 1,       // 0x02
  kSystemAttr = 2,       // 0x04
  kVolumeLabelAttr = 3,  // 0x08
  kDirectoryAttr = 4,    // 0x10
  kArchiveAttr = 5,      // 0x20
  kNormalAttr = 6,       // no attribute bit: lets every file through the file test
};

class AttributeSet {
 public:
  constexpr AttributeSet() = default;
  constexpr AttributeSet(std::initializer_list<EntryAttribute> attrs) {
    for (EntryAttribute a : attrs) bits_ |= static_cast<std::uint8_t>(1u << a);
  }
  constexpr bool Contains(EntryAttribute a) const { return bits_ & (1u << a); }
  constexpr std::uint8_t Bits() const { return bits_; }
  // The attribute set given to every directory listing (kNormalAttr adds nothing).
  constexpr std::uint32_t SearchMask() const { return bits_ & 0x3Fu; }
  friend constexpr bool operator==(AttributeSet, AttributeSet) = default;

 private:
  std::uint8_t bits_ = 0;
};

inline constexpr AttributeSet kDefaultListedAttributes{kDirectoryAttr, kNormalAttr};

}  // namespace quillspan::dirtree
