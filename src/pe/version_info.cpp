#include "version_info.h"

#include <charconv>

#include "byte_io.h"
#include "pe_error.h"

namespace quillspan::pe {
namespace {

constexpr std::uint32_t kFixedSignature = 0xFEEF04BD;
constexpr std::uint32_t kFixedStructVersion = 0x00010000;
constexpr std::uint32_t kFixedInfoSize = 52;
constexpr std::uint32_t kFileFlagsMask = 0x3F;    // VS_FFI_FILEFLAGSMASK
constexpr std::uint32_t kWindowsNt = 0x00040004;  // VOS_NT_WINDOWS32
constexpr std::uint32_t kApplication = 1;         // VFT_APP
constexpr std::uint16_t kTextBlock = 1;
constexpr std::uint16_t kBinaryBlock = 0;

std::string Utf16Bytes(std::u16string_view text) {
  std::string bytes;
  for (char16_t c : text) AppendU16(bytes, static_cast<std::uint16_t>(c));
  AppendU16(bytes, 0);
  return bytes;
}

// One block: header, key, value, children (each already encoded); its length field
// covers everything but the padding a next sibling may need.
std::string Block(std::u16string_view key, std::uint16_t type, std::uint16_t valueLength,
                  std::string_view value, const std::vector<std::string>& children) {
  std::string block(6, '\0');
  block += Utf16Bytes(key);
  PadTo(block, 4);
  block += value;
  for (const std::string& child : children) {
    PadTo(block, 4);
    block += child;
  }
  PutU16(block, 0, static_cast<std::uint16_t>(block.size()));
  PutU16(block, 2, valueLength);
  PutU16(block, 4, type);
  return block;
}

void AppendVersion(std::string& out, const VersionNumber& v) {
  AppendU32(out, (std::uint32_t(v[0]) << 16) | v[1]);
  AppendU32(out, (std::uint32_t(v[2]) << 16) | v[3]);
}

std::u16string HexKey(std::uint16_t language, std::uint16_t codePage) {
  const char digits[] = "0123456789abcdef";
  const std::uint32_t value = (std::uint32_t(language) << 16) | codePage;
  std::u16string key;
  for (int shift = 28; shift >= 0; shift -= 4)
    key += static_cast<char16_t>(digits[(value >> shift) & 0xF]);
  return key;
}

struct Node {
  std::u16string key;
  std::uint64_t value = 0;     // offset of the value
  std::uint64_t children = 0;  // offset of the first child
  std::uint64_t end = 0;
  std::uint16_t valueLength = 0;
};

// The block at offset, which must end by limit.
Node ReadNode(const ByteReader& r, std::uint64_t offset, std::uint64_t limit) {
  Node node;
  const std::uint16_t length = r.U16(offset);
  node.valueLength = r.U16(offset + 2);
  node.end = offset + length;
  if (length < 6 || node.end > limit) r.Fail();
  std::uint64_t at = offset + 6;
  for (;; at += 2) {
    if (at + 2 > node.end) r.Fail();
    const std::uint16_t c = r.U16(at);
    if (c == 0) break;
    node.key += static_cast<char16_t>(c);
  }
  node.value = AlignUp(at + 2, 4);
  node.children = node.value;
  return node;
}

// The children of parent, whose value ends at childrenStart.
std::vector<Node> Children(const ByteReader& r, std::uint64_t childrenStart, std::uint64_t end) {
  std::vector<Node> children;
  for (std::uint64_t at = AlignUp(childrenStart, 4); at < end;) {
    children.push_back(ReadNode(r, at, end));
    at = AlignUp(children.back().end, 4);
  }
  return children;
}

// A text value: UTF-16 up to its terminator or the block's end (tools disagree whether the
// value length counts characters or bytes, so it is not trusted).
std::u16string TextValue(const ByteReader& r, const Node& node) {
  std::u16string text;
  for (std::uint64_t at = node.value; at + 2 <= node.end; at += 2) {
    const std::uint16_t c = r.U16(at);
    if (c == 0) break;
    text += static_cast<char16_t>(c);
  }
  return text;
}

}  // namespace

std::optional<std::u16string> VersionInfo::Find(std::u16string_view key) const {
  for (const auto& [k, v] : strings) {
    if (k == key) return v;
  }
  return std::nullopt;
}

std::string EncodeVersionInfo(const VersionInfo& info) {
  std::string fixed;
  AppendU32(fixed, kFixedSignature);
  AppendU32(fixed, kFixedStructVersion);
  AppendVersion(fixed, info.fileVersion);
  AppendVersion(fixed, info.productVersion);
  AppendU32(fixed, kFileFlagsMask);
  AppendU32(fixed, 0);  // flags
  AppendU32(fixed, kWindowsNt);
  AppendU32(fixed, kApplication);
  AppendU32(fixed, 0);  // subtype
  AppendU32(fixed, 0);  // date, high and low
  AppendU32(fixed, 0);

  std::vector<std::string> strings;
  for (const auto& [key, value] : info.strings) {
    // The value length of a text counts its UTF-16 units with the terminator.
    strings.push_back(Block(key, kTextBlock, static_cast<std::uint16_t>(value.size() + 1),
                            Utf16Bytes(value), {}));
  }
  const std::string table = Block(HexKey(info.language, info.codePage), kTextBlock, 0, {}, strings);
  const std::string stringInfo = Block(u"StringFileInfo", kTextBlock, 0, {}, {table});
  std::string translation;
  AppendU16(translation, info.language);
  AppendU16(translation, info.codePage);
  const std::string var = Block(u"Translation", kBinaryBlock, 4, translation, {});
  const std::string varInfo = Block(u"VarFileInfo", kTextBlock, 0, {}, {var});
  return Block(u"VS_VERSION_INFO", kBinaryBlock, kFixedInfoSize, fixed, {stringInfo, varInfo});
}

VersionInfo DecodeVersionInfo(std::string_view resource) {
  const ByteReader r(resource, PeFault::DamagedVersion);
  const Node root = ReadNode(r, 0, resource.size());
  if (root.key != u"VS_VERSION_INFO" || root.valueLength < kFixedInfoSize ||
      r.U32(root.value) != kFixedSignature) {
    r.Fail();
  }
  VersionInfo info;
  auto version = [&](std::uint64_t at) {
    const std::uint32_t high = r.U32(at), low = r.U32(at + 4);
    return VersionNumber{static_cast<std::uint16_t>(high >> 16), static_cast<std::uint16_t>(high),
                         static_cast<std::uint16_t>(low >> 16), static_cast<std::uint16_t>(low)};
  };
  info.fileVersion = version(root.value + 8);
  info.productVersion = version(root.value + 16);
  bool haveTable = false;
  for (const Node& child : Children(r, root.value + root.valueLength, root.end)) {
    if (child.key != u"StringFileInfo" || haveTable) continue;
    const std::vector<Node> tables = Children(r, child.children, child.end);
    if (tables.empty()) continue;
    const Node& table = tables.front();
    std::uint32_t key = 0;
    for (char16_t c : table.key) {
      const int digit = c >= u'0' && c <= u'9'   ? c - u'0'
                        : c >= u'a' && c <= u'f' ? c - u'a' + 10
                        : c >= u'A' && c <= u'F' ? c - u'A' + 10
                                                 : -1;
      if (digit < 0 || table.key.size() != 8) r.Fail();
      key = key << 4 | static_cast<std::uint32_t>(digit);
    }
    info.language = static_cast<std::uint16_t>(key >> 16);
    info.codePage = static_cast<std::uint16_t>(key);
    for (const Node& string : Children(r, table.children, table.end)) {
      info.strings.emplace_back(string.key, TextValue(r, string));
    }
    haveTable = true;
  }
  return info;
}

std::optional<VersionNumber> ParseNumericVersion(std::string_view text) {
  VersionNumber number{};
  std::size_t part = 0;
  const char* at = text.data();
  const char* end = text.data() + text.size();
  for (;;) {
    if (part == number.size() || at == end || *at < '0' || *at > '9') return std::nullopt;
    unsigned value = 0;
    const auto [next, error] = std::from_chars(at, end, value);
    if (error != std::errc() || value > 0xFFFF) return std::nullopt;
    number[part++] = static_cast<std::uint16_t>(value);
    if (next == end) return number;
    if (*next != '.') return std::nullopt;
    at = next + 1;
  }
}

}  // namespace quillspan::pe
