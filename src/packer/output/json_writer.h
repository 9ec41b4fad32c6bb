#pragma once
// A small streaming JSON writer for the packer's --json output: objects, arrays, strings,
// integers, decimals, booleans and null, indented by two spaces. Strings are taken as UTF-8 and
// always come out as valid JSON: quotes, backslashes and control characters escaped, any byte that
// is not part of a valid UTF-8 sequence written as U+FFFD.
//
// Ours, not a library's, by measurement. nlohmann-json builds the document in memory: 176 MB
// where this streams in 5 MB. RapidJSON's PrettyWriter (Debian's 1.1.0, behind this same
// interface) streams too: `list --json` of a package of 200,000 files (1,000 folders, a
// 33 MB document) peaked at 6.6 to 6.7 MB RSS with either (/usr/bin/time -v), and took a
// median of 0.163 s against 0.128 s here (15 interleaved runs, output to a file). It would
// save only the indentation and escapes: names read from a package are not always UTF-8,
// and RapidJSON copies invalid bytes into its output (its validating flag does not compile
// with PrettyWriter in 1.1.0, and would fail the document rather than write U+FFFD), so the
// UTF-8 check here stays either way, as do the fixed decimals (RawValue). It also needs its
// Debian headers on the MinGW build's include path. Measured 2027-01-04.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace quillspan::packer {

class JsonWriter {
 public:
  using Sink = std::function<void(std::string_view)>;
  // The text goes to sink in pieces as it grows, and the rest at Finish.
  explicit JsonWriter(Sink sink);

  void BeginObject();
  void EndObject();
  void BeginArray();
  void EndArray();
  // The name of the next value in the current object.
  void Key(std::string_view name);
  void String(std::string_view utf8);
  void Number(std::int64_t value);
  // value with `decimals` digits after the point, whatever the C library's locale says.
  void Decimal(double value, int decimals);
  void Bool(bool value);
  void Null();

  template <class Value>
  void Field(std::string_view name, const Value& value) {
    Key(name);
    Write(value);
  }

  // Ends the document with a newline and hands out what is left.
  void Finish();

 private:
  void Write(std::string_view value) { String(value); }
  void Write(const std::string& value) { String(value); }
  void Write(const char* value) { String(value); }
  void Write(bool value) { Bool(value); }
  void Write(std::int64_t value) { Number(value); }
  void Write(std::int32_t value) { Number(value); }
  void Write(std::uint32_t value) { Number(value); }
  void Write(std::uint8_t value) { Number(value); }

  void BeforeValue();
  void Open(char bracket);
  void Close(char bracket);
  void NewLine();
  void FlushIfLarge();

  struct Level {
    bool empty = true;
  };
  Sink sink_;
  std::string text_;
  std::vector<Level> levels_;
  bool afterKey_ = false;
};

// text as a JSON string, quotes included.
std::string JsonQuoted(std::string_view utf8);

}  // namespace quillspan::packer
