#pragma once
// A small streaming JSON writer for the packer's --json output: objects, arrays, strings,
// integers, decimals, booleans and null, indented by two spaces. Strings are taken as UTF-8 and
// always come out as valid JSON: quotes, backslashes and control characters escaped, any byte that
// is not part of a valid UTF-8 sequence written as U+FFFD.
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
