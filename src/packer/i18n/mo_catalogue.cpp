#include "packer/i18n/mo_catalogue.h"

#include <fstream>
#include <iterator>

namespace quillspan::packer {
namespace {

constexpr std::uint32_t kMagic = 0x950412de;

class Reader {
 public:
  explicit Reader(std::string_view bytes) : bytes_(bytes) {}

  bool ReadOrder() {
    if (bytes_.size() < 28) return false;
    if (Word(0, false) == kMagic) return true;
    bigEndian_ = true;
    return Word(0, true) == kMagic;
  }
  std::uint32_t At(std::size_t offset) const { return Word(offset, bigEndian_); }

  // The string a (length, offset) pair at pairOffset names; nothing when it lies outside
  // or lacks the NUL the format puts behind every string (the forms of a plural are read
  // up to a NUL).
  std::optional<std::string_view> String(std::size_t pairOffset) const {
    if (pairOffset > bytes_.size() || bytes_.size() - pairOffset < 8) return std::nullopt;
    const std::uint32_t length = At(pairOffset), offset = At(pairOffset + 4);
    if (offset > bytes_.size() || bytes_.size() - offset <= std::size_t{length})
      return std::nullopt;
    if (bytes_[std::size_t{offset} + length] != '\0') return std::nullopt;
    return bytes_.substr(offset, length);
  }

 private:
  std::uint32_t Word(std::size_t offset, bool bigEndian) const {
    if (offset > bytes_.size() || bytes_.size() - offset < 4) return 0;
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
      const auto byte = static_cast<unsigned char>(bytes_[offset + (bigEndian ? i : 3 - i)]);
      value = value << 8 | byte;
    }
    return value;
  }

  std::string_view bytes_;
  bool bigEndian_ = false;
};

}  // namespace

std::optional<MoCatalogue> MoCatalogue::Load(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return FromBytes(std::move(bytes));
}

std::optional<MoCatalogue> MoCatalogue::FromBytes(std::string bytes) {
  MoCatalogue catalogue;
  // Every text is a view into the file's bytes, which the catalogue keeps: texts that many
  // entries share take their room once.
  catalogue.bytes_ = std::make_unique<const std::string>(std::move(bytes));
  Reader reader(*catalogue.bytes_);
  if (!reader.ReadOrder()) return std::nullopt;
  const std::uint32_t count = reader.At(8), originals = reader.At(12), translations = reader.At(16);
  for (std::uint32_t i = 0; i < count; ++i) {
    const auto original = reader.String(originals + std::size_t{i} * 8);
    const auto translation = reader.String(translations + std::size_t{i} * 8);
    if (!original || !translation) return std::nullopt;
    const std::string_view key = original->substr(0, original->find('\0'));
    if (key.empty()) {
      catalogue.plural_ = PluralRule::FromHeader(*translation);
      // A rule that is there but unreadable would pick wrong forms: the catalogue is not
      // to be trusted.
      if (!catalogue.plural_ && PluralRule::HeaderHasRule(*translation)) return std::nullopt;
    }
    catalogue.translations_.emplace(key, *translation);
  }
  return catalogue;
}

const char* MoCatalogue::Find(std::string_view original) const {
  const auto it = translations_.find(original);
  // Every text is followed by a NUL in the file (checked when read).
  return it == translations_.end() || it->first.empty() ? nullptr : it->second.data();
}

const char* MoCatalogue::FindPlural(std::string_view singular, std::uint64_t n) const {
  const auto it = translations_.find(singular);
  if (it == translations_.end() || it->first.empty()) return nullptr;
  // Without a rule of its own, the catalogue is read with English's.
  unsigned form = plural_ ? plural_->FormFor(n) : (n == 1 ? 0 : 1);
  const std::string_view forms = it->second;
  std::size_t start = 0;
  for (; form > 0; --form) {
    const auto end = forms.find('\0', start);
    if (end == std::string_view::npos) return nullptr;
    start = end + 1;
  }
  return forms.data() + start;  // each form ends at its NUL, or at the string's
}

}  // namespace quillspan::packer
