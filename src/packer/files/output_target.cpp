/*
 * Settles which name an output file is written to. Symbolic links are followed one at a time, and
 * the name at the end is then checked for something that must not be replaced. A refusal is thrown
 * as an OutputError that shows the path.
 */
#include "packer/files/output_target.h"

#include <system_error>

#include "packer/i18n/packer_error.h"
#include "packer/i18n/text_format.h"
#include "packer/i18n/translation.h"
#include "packer/platform/utf8_path.h"

namespace quillspan::packer {
namespace {

// As many as the Linux kernel follows in one path.
constexpr int kMostLinks = 40;

}  // namespace

std::filesystem::path ResolveOutputTarget(const std::filesystem::path& output) {
  std::filesystem::path target = output;
  // Up to 40 links are followed: the 41st pass can still accept what the 40th link names, while a
  // 41st link ends the loop and is refused, as a ring of links is.
  for (int links = 0; links <= kMostLinks; ++links) {
    std::error_code error;
    if (!std::filesystem::is_symlink(std::filesystem::symlink_status(target, error))) {
      CheckReplaceable(target);
      return target;
    }
    const std::filesystem::path next = std::filesystem::read_symlink(target, error);
    if (error) break;
    // A relative link counts from the folder that holds it: out/a naming ../b gives out/../b.
    target = next.is_absolute() ? next : target.parent_path() / next;
  }
  throw OutputError(
      Format(Translate("the output \"%s\" is a link that leads to no file"), Utf8FromPath(output)));
}

void CheckReplaceable(const std::filesystem::path& target) {
  std::error_code error;
  const auto status = std::filesystem::symlink_status(target, error);
  // none: the name could not be looked at; writing it will say why.
  if (status.type() == std::filesystem::file_type::not_found ||
      status.type() == std::filesystem::file_type::regular ||
      status.type() == std::filesystem::file_type::none) {
    return;
  }
  const std::string shown = Utf8FromPath(target);
  if (status.type() == std::filesystem::file_type::directory)
    throw OutputError(Format(Translate("the output \"%s\" is a folder"), shown));
  if (status.type() == std::filesystem::file_type::symlink)
    throw OutputError(Format(Translate("\"%s\" is a link; nothing is written through it"), shown));
  throw OutputError(Format(
      Translate("\"%s\" is not a regular file (a device, a FIFO or a socket); it is left as it is"),
      shown));
}

}  // namespace quillspan::packer
