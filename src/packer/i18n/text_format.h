#pragma once
// Sentences with placeholders, so that a translation can move the values where its own
// grammar wants them: "%s" takes the next value, "%2$s" the second, "%%" is a percent sign.
// Every value is text by then (numbers are converted here), which keeps the one directive
// gettext's c-format check knows (msgfmt -c) and needs no printf family.
#include <concepts>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

namespace quillspan::packer {

std::string FormatText(std::string_view pattern, std::initializer_list<std::string_view> values);

namespace text_format_detail {
inline std::string AsText(std::string_view text) { return std::string(text); }
inline std::string AsText(const std::string& text) { return text; }
inline std::string AsText(const char* text) { return text; }
template <std::integral Number>
requires(!std::same_as<Number, bool> && !std::same_as<Number, char>) std::string
    AsText(Number number) {
  return std::to_string(number);
}
}  // namespace text_format_detail

template <class... Values>
std::string Format(std::string_view pattern, const Values&... values) {
  const std::string texts[] = {text_format_detail::AsText(values)..., std::string()};
  return [&]<std::size_t... I>(std::index_sequence<I...>) {
    return FormatText(pattern, {std::string_view(texts[I])...});
  }
  (std::index_sequence_for<Values...>{});
}

}  // namespace quillspan::packer
