#include "packer/cli/option_parser.h"

#include <getopt.h>

#include "packer/i18n/packer_error.h"
#include "packer/i18n/text_format.h"
#include "packer/i18n/translation.h"

namespace quillspan::packer {
namespace {

// getopt_long's code for an option without a letter: above every char.
constexpr int kFirstLongCode = 256;

}  // namespace

void OptionParser::Value(char shortName, const char* longName, ValueHandler handler) {
  options_.push_back({shortName, longName ? longName : "", true, std::move(handler), {}});
}

void OptionParser::Flag(char shortName, const char* longName, FlagHandler handler) {
  options_.push_back({shortName, longName ? longName : "", false, {}, std::move(handler)});
}

const OptionParser::Option* OptionParser::Find(int code) const {
  for (std::size_t i = 0; i < options_.size(); ++i) {
    const Option& o = options_[i];
    if ((o.shortName ? static_cast<unsigned char>(o.shortName) : kFirstLongCode + int(i)) == code)
      return &o;
  }
  return nullptr;
}

std::string OptionParser::Named(const Option& option) const {
  return option.longName.empty() ? std::string("-") + option.shortName : "--" + option.longName;
}

std::vector<std::string> OptionParser::Parse(const std::vector<std::string>& args) const {
  // "-": operands come back in their place as code 1, so that the order of the command
  // line is kept whatever POSIXLY_CORRECT says; ":": a missing value is told apart from
  // an unknown option. Our own messages replace getopt's (opterr).
  std::string shortOptions = "-:";
  std::vector<option> longOptions;
  for (std::size_t i = 0; i < options_.size(); ++i) {
    const Option& o = options_[i];
    const int code =
        o.shortName ? static_cast<unsigned char>(o.shortName) : kFirstLongCode + int(i);
    if (o.shortName) shortOptions += std::string(1, o.shortName) + (o.takesValue ? ":" : "");
    if (!o.longName.empty()) {
      longOptions.push_back(
          {o.longName.c_str(), o.takesValue ? required_argument : no_argument, nullptr, code});
    }
  }
  longOptions.push_back({nullptr, 0, nullptr, 0});

  // getopt_long wants argv as the C runtime gives it: a program name first, writable
  // strings, a null at the end.
  std::vector<std::string> storage;
  storage.reserve(args.size() + 1);
  storage.push_back("quillspan");
  storage.insert(storage.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& s : storage) argv.push_back(s.data());
  argv.push_back(nullptr);
  const int argc = static_cast<int>(storage.size());

  // A fresh start for every command line (the tests parse many in one process): 0 starts
  // glibc's and the MinGW-w64 runtime's afresh, where 1 would keep a half-read bundle.
  optind = 0;
  opterr = 0;
  std::vector<std::string> operands;
  for (;;) {
    const int code =
        getopt_long(argc, argv.data(), shortOptions.c_str(), longOptions.data(), nullptr);
    if (code == -1) break;
    if (code == 1) {
      operands.emplace_back(optarg);
      continue;
    }
    const std::string element = optind > 0 && optind <= argc ? storage[optind - 1] : std::string();
    if (code == '?' || code == ':') {
      const Option* o = optopt ? Find(optopt) : nullptr;
      // As the user wrote it: the long form when the faulty element was one.
      const auto shown = [&](const Option& option) {
        return element.starts_with("--") || !option.shortName ? Named(option)
                                                              : std::string("-") + option.shortName;
      };
      if (o && !o->takesValue) {
        throw UsageError(Format(Translate("%s takes no value"), Named(*o)));
      }
      if (o) throw UsageError(Format(Translate("%s needs a value"), shown(*o)));
      if (optopt) {
        throw UsageError(
            Format(Translate("unknown option: %s"), std::string("-") + static_cast<char>(optopt)));
      }
      // A long option getopt did not take: unknown, or a prefix of more than one.
      const std::string name = element.substr(2, element.find('=') - 2);
      std::string candidates;
      for (const Option& option : options_) {
        if (!name.empty() && option.longName.starts_with(name))
          candidates += (candidates.empty() ? "" : ", ") + Named(option);
      }
      if (candidates.find(',') != std::string::npos) {
        throw UsageError(
            Format(Translate("the option --%s is ambiguous: it may be %s"), name, candidates));
      }
      throw UsageError(Format(Translate("unknown option: %s"), element));
    }
    const Option* o = Find(code);
    if (o->takesValue) {
      o->value(optarg);
    } else {
      o->flag();
    }
  }
  // After "--", everything is an operand, even what begins with '-'.
  for (int i = optind; i < argc; ++i) operands.push_back(storage[i]);
  return operands;
}

}  // namespace quillspan::packer
