#pragma once
// The version resource (RT_VERSION) that Explorer shows in a file's properties:
//
//   VS_VERSIONINFO       the fixed part: file and product version as four 16-bit numbers,
//                        flags, OS, type
//     StringFileInfo
//       "LLLLCCCC"       one table per language (L) and code page (C), in hexadecimal
//         key = value    ProductName, CompanyName, FileDescription, ... as UTF-16
//     VarFileInfo
//       Translation      the language and code page of the table
//
// Each block is { u16 length, u16 value length, u16 type (1 text, 0 binary), key as UTF-16
// with its terminator, padding to 4 bytes, value, padding, children }, its length covering
// its children; every block starts on a multiple of 4 bytes.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quillspan::pe {

using VersionNumber = std::array<std::uint16_t, 4>;

struct VersionInfo {
  VersionNumber fileVersion{};
  VersionNumber productVersion{};
  std::uint16_t language = 0;     // 0: neutral
  std::uint16_t codePage = 1200;  // UTF-16
  // Key and value pairs of the string table, in this order.
  std::vector<std::pair<std::u16string, std::u16string>> strings;

  // The value for key, if the table holds it.
  std::optional<std::u16string> Find(std::u16string_view key) const;
};

std::string EncodeVersionInfo(const VersionInfo& info);

// The first string table and the fixed versions of a version resource. Throws
// PeError(DamagedVersion) when a block reaches past its parent or the resource's end.
VersionInfo DecodeVersionInfo(std::string_view resource);

// "1.2" or "1.2.3.4" (one to four numbers up to 65535, missing ones 0) as a version
// number; nothing for any other text.
std::optional<VersionNumber> ParseNumericVersion(std::string_view text);

}  // namespace quillspan::pe
