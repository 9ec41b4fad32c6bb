#pragma once
// The options of one subcommand, read by the C library's getopt_long (glibc; the
// MinGW-w64 runtime's own in the Windows build), so that they follow the conventions
// scripts rely on: "--" ends the options, "-oFILE", "-o FILE", "--output FILE" and
// "--output=FILE" are one, short flags bundle ("-qV"), a long option may be shortened to
// any prefix that names it alone, and options and operands mix in any order.
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quillspan::packer {

class OptionParser {
 public:
  using ValueHandler = std::function<void(const std::string&)>;
  using FlagHandler = std::function<void()>;

  // shortName: the letter of "-x", or 0 for a long option only; longName without "--".
  void Value(char shortName, const char* longName, ValueHandler handler);
  void Flag(char shortName, const char* longName, FlagHandler handler);

  // The operands in their order, each handler called as its option comes. Throws
  // UsageError, in the user's language, for an unknown or ambiguous option, a value
  // missing or given to a flag.
  std::vector<std::string> Parse(const std::vector<std::string>& args) const;

 private:
  struct Option {
    char shortName;
    std::string longName;
    bool takesValue;
    ValueHandler value;
    FlagHandler flag;
  };
  const Option* Find(int code) const;
  std::string Named(const Option& option) const;

  std::vector<Option> options_;
};

}  // namespace quillspan::packer
