/*
 * Fills the placeholders of a pattern in one pass from left to right, copying values in unread, so
 * a percent sign inside a value is not taken for a placeholder.
 */
#include "packer/i18n/text_format.h"

#include <cstddef>

namespace quillspan::packer {

std::string FormatText(std::string_view pattern, std::initializer_list<std::string_view> values) {
  std::string out;
  std::size_t next = 0;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] != '%' || i + 1 == pattern.size()) {
      out += pattern[i];
      continue;
    }
    if (pattern[i + 1] == '%') {
      out += '%';
      ++i;
      continue;
    }
    // "%s", or "%N$s" with N counted from 1.
    std::size_t j = i + 1, index = next++;
    std::size_t position = 0;
    while (j < pattern.size() && pattern[j] >= '0' && pattern[j] <= '9') {
      position = position * 10 + static_cast<std::size_t>(pattern[j] - '0');
      ++j;
    }
    if (j > i + 1) {
      if (j + 1 >= pattern.size() || pattern[j] != '$' || pattern[j + 1] != 's' || position == 0) {
        out += pattern[i];  // no directive of ours: the text stays as written
        --next;
        continue;
      }
      // For "%2$s" position 2 becomes index 1, and j moves from the $ to the s, behind which the
      // scan resumes.
      index = position - 1;
      j += 1;
    } else if (pattern[j] != 's') {
      out += pattern[i];
      --next;
      continue;
    }
    // A placeholder without a value leaves nothing in the text.
    if (index < values.size()) out += *(values.begin() + index);
    i = j;
  }
  return out;
}

}  // namespace quillspan::packer
