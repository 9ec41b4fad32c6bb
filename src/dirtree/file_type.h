#pragma once
// Which directory entries the tree lists: a set of attribute kinds held in one byte,
// bit n for kind n. Kinds 0 to 5 are the file attribute bits 0x01 to 0x20 themselves,
// which is what makes SearchAttr a mask of the set.
#include <cstdint>
#include <initializer_list>

namespace quillspan::dirtree {

enum TFileAttr : std::uint8_t {
  ftReadOnly = 0,   // 0x01
  ftHidden = 1,     // 0x02
  ftSystem = 2,     // 0x04
  ftVolumeID = 3,   // 0x08
  ftDirectory = 4,  // 0x10
  ftArchive = 5,    // 0x20
  ftNormal = 6,     // no attribute bit: lets every file through the file test
};

class TFileType {
 public:
  constexpr TFileType() = default;
  constexpr TFileType(std::initializer_list<TFileAttr> attrs) {
    for (TFileAttr a : attrs) bits_ |= static_cast<std::uint8_t>(1u << a);
  }
  constexpr bool Contains(TFileAttr a) const { return bits_ & (1u << a); }
  constexpr std::uint8_t Bits() const { return bits_; }
  // The attribute set given to every directory listing (ftNormal adds nothing).
  constexpr std::uint32_t SearchAttr() const { return bits_ & 0x3Fu; }
  friend constexpr bool operator==(TFileType, TFileType) = default;

 private:
  std::uint8_t bits_ = 0;
};

inline constexpr TFileType kDefaultFileType{ftDirectory, ftNormal};

}  // namespace quillspan::dirtree
