/*
 * Turns the argument list into one Command value, or throws UsageError with a translated message.
 * ParseCommandLine picks the subcommand by the first argument and hands the rest to ParsePack or
 * ParseReader, which register handlers on an OptionParser, run Parse, and then make the checks
 * that need several options or the positional arguments. The handlers write into local variables
 * by reference, so Parse has to run before those are read. A help or version request inside a
 * subcommand leaves Parse as a thrown Answered, which ParseCommandLine turns back into an ordinary
 * return value.
 */
#include "packer/cli/command_line.h"

#include <charconv>

#include "package/format.h"
#include "package/side_files.h"
#include "packer/cli/exit_status.h"
#include "packer/cli/option_parser.h"
#include "packer/i18n/packer_error.h"
#include "packer/i18n/text_format.h"
#include "packer/i18n/translation.h"

namespace quillspan::packer {
namespace {

// Each help is one text for its translators; Help() translates it when it is asked for.
const char kGeneralHelp[] =
    N_("usage: quillspan COMMAND [options]\n"
       "\n"
       "Commands:\n"
       "  pack     packs a folder into a self-extracting executable\n"
       "  list     shows the header and the catalogue of a package\n"
       "  verify   decompresses everything and checks the sizes and the checksum\n"
       "  extract  extracts a package into a folder, without windows\n"
       "\n"
       "\"quillspan help COMMAND\" (or \"quillspan COMMAND --help\") explains each command;\n"
       "\"quillspan --version\" prints the version.\n");

// Limits and choices are written out here and again in the code: 0 to 9 for --level and the
// accepted words in ParsePack, the 1M minimum in ParseSplitSize. Change both together. The
// defaults are not set in ParsePack either; they are what PackOptions holds when an option is
// absent.
const char kPackHelp[] =
    N_("usage: quillspan pack FOLDER -o OUTPUT.exe --title TEXT [options]\n"
       "\n"
       "Packs FOLDER (files, subfolders and empty folders) into a self-extracting executable.\n"
       "Names go in the order of their UTF-8 bytes, so the same folder always gives the same\n"
       "bytes; the times are the modification times, in MS-DOS local time (with TZ=UTC and\n"
       "SOURCE_DATE_EPOCH, every machine and checkout gives the same bytes).\n"
       "\n"
       "  -o, --output FILE        the package to create (replaces an existing file); Windows\n"
       "                           starts it with a double-click only when it ends in .exe\n"
       "  --title TEXT             the title shown to the user\n"
       "  --run PATH               file of FOLDER to run after the extraction, relative to it\n"
       "                           (separated by \\ or /; upper and lower case as in the folder)\n"
       "  --wait                   wait for the program to end and offer to remove the files\n"
       "  --default-folder NAME    the folder proposed under the user's temporary folder,\n"
       "                           stored as \\NAME\\ (default: the title, without the\n"
       "                           characters Windows refuses in a name)\n"
       "  --level N                compression level from 0 to 9 (default 9)\n"
       "  --split SIZE             puts what passes SIZE bytes (K, M, G: KiB, MiB, GiB; at\n"
       "                           least 1M) into side files NAME.001, NAME.002 ... beside\n"
       "                           the package, each at most SIZE, the package too\n"
       "  --threads N              how many threads compress at the same time (default: one\n"
       "                           per core); the package comes out the same with any number\n"
       "  --codepage N             ANSI code page of the names and texts (default 1252)\n"
       "  --arch x86|x64           the processor of the built-in extractor: x86 (the default)\n"
       "                           runs on every Windows, x64 on 64-bit Windows only\n"
       "  --stub FILE              uses another image of the extractor program\n"
       "  --icon FILE.ico          the icon Explorer shows for the package: a Windows icon\n"
       "                           file (.ico), not a PNG or bitmap file; 16, 32 and 48 pixels\n"
       "                           are the sizes it uses most\n"
       "  --product-name TEXT      the product named in the package's properties (also its\n"
       "                           file description, the name Task Manager shows)\n"
       "  --product-version TEXT   the product's version; a numeric one (1.2, 1.2.3.4) also\n"
       "                           gives the file and product version numbers\n"
       "  --company TEXT           the company named in the package's properties\n"
       "                           (with any of these three, the version resource holds only\n"
       "                           what they give)\n"
       "  --language pt-BR|en|auto the language of the package's windows and messages: the\n"
       "                           user's Windows language (auto, the default: Portuguese for\n"
       "                           any Portuguese, English for every other), Brazilian\n"
       "                           Portuguese or English\n"
       "  --exclude PATTERN        leaves out what PATTERN matches, and everything under a\n"
       "                           folder it matches (repeatable): a name at any depth\n"
       "                           (*.pdb), or a path from FOLDER (docs/draft-*, tests/**);\n"
       "                           * and ? stay within a name, ** crosses folders, and a\n"
       "                           trailing / matches folders only\n"
       "  --mtime TIME             stores no file time later than TIME (@SECONDS, or\n"
       "                           YYYY-MM-DD[ HH:MM[:SS]] in local time, or UTC with a\n"
       "                           final Z); without it, SOURCE_DATE_EPOCH when it is set\n"
       "  --depfile FILE           writes a Make-style dependency file: the package depends on\n"
       "                           every file packed and every folder scanned, for make, Ninja\n"
       "                           or CMake to pack again when the folder changes\n"
       "  --depfile-for make|ninja who reads it: make (the default) gets no path with a ;\n"
       "                           inside FOLDER, which it cannot read; ninja gets them all\n"
       "  -q, --quiet              prints nothing but errors\n"
       "  --json                   writes one JSON document on standard output, in UTF-8,\n"
       "                           instead of the summary: the package written, the number of\n"
       "                           files and folders, each file (folder, name, size), the\n"
       "                           bytes in and out, the size of the extractor, the ratios,\n"
       "                           the seconds taken, the language, the proposed folder and\n"
       "                           the SHA-256 of the package; no progress bar. With an error,\n"
       "                           standard output stays empty and the reason goes to\n"
       "                           standard error.\n"
       "  -h, --help               shows this help\n");

// ParseReader registers --json and --quiet by the fields of the options struct, so a field added
// to ListOptions under one of those names brings a new option that this text must then name.
const char kListHelp[] =
    N_("usage: quillspan list PACKAGE [--codepage N] [--json]\n"
       "\n"
       "Shows the fields of the header and the catalogue (folder, name, size, date).\n"
       "\n"
       "  --codepage N   code page of the names (default 1252)\n"
       "  --json         writes one JSON document on standard output, in UTF-8: the fields\n"
       "                 of the header, the positions of the parts of the package, the\n"
       "                 folders and, for each file, folder, name, size, date (ISO 8601, local\n"
       "                 time; null when it is not a valid date), the MS-DOS value of the\n"
       "                 date, and the language of the package's windows (pt-BR, en, auto;\n"
       "                 null when the executable's resources cannot be read). With an error,\n"
       "                 standard output stays empty and the reason goes to standard error.\n"
       "  --help         shows this help\n");

// The statuses 0 and 1 are spelled out in this text as well as in the table Help() appends, so
// renumbering a damaged package in exit_status.cpp means editing here too.
const char kVerifyHelp[] =
    N_("usage: quillspan verify PACKAGE [--codepage N] [--json] [--quiet]\n"
       "\n"
       "Reads the header and the catalogue, decompresses every file and checks that each one\n"
       "comes out whole, that the data ends exactly before the trailer with the right Adler-32\n"
       "checksum and that the space needed is the sum of the sizes. Exits with 0 when\n"
       "everything is right and with 1 and the reason when not.\n"
       "\n"
       "  --codepage N   code page of the names (default 1252)\n"
       "  --json         writes one JSON document on standard output, in UTF-8: the same as\n"
       "                 \"list --json\", with the result of each file and the package's. A\n"
       "                 file is \"ok\" once the whole stream and its check value are right;\n"
       "                 after a fault, the files read whole before it are \"unverified\", the\n"
       "                 one it is in \"damaged\" (with the reason), the others \"not read\". A\n"
       "                 damaged package still exits with 1 and the reason goes to standard\n"
       "                 error too; when the header or the catalogue cannot be read, or\n"
       "                 reading the file fails, standard output stays empty.\n"
       "  -q, --quiet    prints nothing but errors: the exit status tells\n"
       "  --help         shows this help\n");

// The bar between --overwrite and --skip-existing is enforced by ParseReader after parsing. With
// neither given, ParseReader leaves the field existing alone, so the default in ExtractOptions
// decides what happens to files already there.
const char kExtractHelp[] =
    N_("usage: quillspan extract PACKAGE FOLDER [--overwrite | --skip-existing] [--codepage N]\n"
       "                         [--quiet]\n"
       "\n"
       "Extracts the package into FOLDER (created if needed), with the stored modification\n"
       "times. Refuses any path of the catalogue that would leave FOLDER. The files go to a\n"
       "staging folder inside FOLDER first, and into place only once the whole package has\n"
       "been checked: a damaged package, a failure or an interrupt leaves FOLDER as it was.\n"
       "A file of the package that is already in FOLDER stops the command before anything is\n"
       "written, and is named, unless one of these two says what to do; nothing is ever\n"
       "written through a link.\n"
       "\n"
       "  --overwrite      replaces the files already there\n"
       "  --skip-existing  keeps the files already there, and extracts the others\n"
       "  --codepage N     code page of the names (default 1252)\n"
       "  -q, --quiet      prints nothing but errors\n"
       "  --help           shows this help\n");

// The exit statuses follow the help of the program and of each command alike. ExitStatusHelp()
// starts with a newline, so a text that ends in one gets a blank line in between.
HelpRequest Help(const char* text) { return HelpRequest{Translate(text) + ExitStatusHelp()}; }
// QUILLSPAN_VERSION_TEXT has to be a string literal, because it is joined to its neighbours at
// compile time.
HelpRequest Version() { return HelpRequest{"quillspan " QUILLSPAN_VERSION_TEXT "\n"}; }

// The help of one command; null for a name that is none.
const char* HelpOf(const std::string& command) {
  // These names repeat the dispatch in ParseCommandLine: a new command needs a line in both, or
  // "help NAME" calls it unknown although it runs.
  if (command == "pack") return kPackHelp;
  if (command == "list") return kListHelp;
  if (command == "verify") return kVerifyHelp;
  if (command == "extract") return kExtractHelp;
  return nullptr;
}

// More threads than this would only hold more blocks in memory.
constexpr int kMaxThreads = 256;

// Reads a whole decimal number between low and high, both included, or throws UsageError naming
// the option, the range and the text as typed.
int ParseNumber(const std::string& option, const std::string& text, int low, int high) {
  int value = 0;
  // from_chars ignores the locale and skips no blanks, so " 5" and "+5" fail, while "-1" parses
  // and is left to the range check.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Three kinds of bad input end here: no number or one too big for an int (error is set),
  // trailing characters ("9x" stops at the x, short of the end), and a number out of range, such
  // as 10 for --level.
  if (error != std::errc() || end != text.data() + text.size() || value < low || value > high) {
    throw UsageError(Format(Translate("%s expects a number from %s to %s, not \"%s\""), option, low,
                            high, text));
  }
  return value;
}

// --split SIZE: bytes, or a number of KiB, MiB or GiB (1G, 500M, 1048576).
std::int64_t ParseSplitSize(const std::string& text) {
  // Wide enough for the byte counts of G sizes, which pass 32 bits from 4G on.
  std::int64_t value = 0;
  const char* first = text.data();
  const char* last = first + text.size();
  // end is left at the first character that is no digit, so "500M" gives 500 and leaves "M" as the
  // unit. Without any digits end stays at first, which is tested below.
  const auto [end, error] = std::from_chars(first, last, value);
  std::string unit(end, last);
  // Only ASCII letters are raised, by hand and so independent of the locale: "g", "G", "gib" and
  // "GiB" all come to the same unit.
  for (char& c : unit) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  // "GIB" becomes "G". "GB" keeps its B, matches no unit below and is refused, so nobody gets
  // 1024-based sizes from a decimal unit.
  if (unit.ends_with("IB")) unit.resize(unit.size() - 2);
  if (unit == "B") unit.clear();
  // Stays -1 for a unit that is not known, which the check below refuses.
  int shift = -1;
  if (unit.empty()) shift = 0;
  if (unit == "K") shift = 10;
  if (unit == "M") shift = 20;
  if (unit == "G") shift = 30;
  const std::int64_t lowest = std::int64_t(1) << 20;
  // This same number is printed in the error message, so the limit the user reads is the one
  // applied.
  const std::int64_t highest = kMaxExecutableSize - kMaxSideTableBytes;
  // The order matters: shift < 0 is tested before any shift, as shifting by a negative count is
  // undefined, and value is compared with highest >> shift before value << shift, so that the
  // product cannot overflow. 1023K is 1047552 bytes, below the lowest 1048576, and is refused;
  // 1024K is exactly the minimum and passes that test.
  if (error != std::errc() || end == first || shift < 0 || value <= 0 ||
      value > (highest >> shift) || (value << shift) < lowest) {
    throw UsageError(Format(Translate("--split expects a size from 1M to %s bytes (a number of "
                                      "bytes, or with K, M or G), not \"%s\""),
                            highest, text));
  }
  // For "500M" this is 500 << 20, or 524288000 bytes.
  return value << shift;
}

// Checks the range only, not whether such a code page exists. 0, which Windows takes as the
// machine's own ANSI code page, is refused, so the result never depends on the machine in that
// way.
unsigned ParseCodePage(const std::string& text) {
  return static_cast<unsigned>(ParseNumber("--codepage", text, 1, 65535));
}

// --help and --version end the parsing where they come, as in every GNU program.
struct Answered {
  // What ParseCommandLine returns when it catches this. The throw carries it past the rest of
  // Parse and past the checks for required arguments, so "pack --help" works without a FOLDER.
  HelpRequest answer;
};

// The options every subcommand takes.
void AddCommonOptions(OptionParser& a, const char* help) {
  // The pointer is captured by value because the handler runs after this function has returned.
  // The text behind it has to outlive the parser, as the static help arrays do.
  a.Flag('h', "help", [help] { throw Answered{Help(help)}; });
  a.Flag('V', "version", [] { throw Answered{Version()}; });
}

// missing: the whole message for too few arguments.
void ExpectPositional(const std::vector<std::string>& positional, std::size_t count,
                      const char* missing) {
  // The callers mark the message with N_ only; it is translated here, when it is needed.
  if (positional.size() < count) throw UsageError(Translate(missing));
  // Names the first surplus argument: for "list a b", with count 1, that is b. Once this function
  // returns, positional holds exactly count entries, which is what lets the callers index it
  // without further checks.
  if (positional.size() > count) {
    throw UsageError(Format(Translate("one argument too many: %s"), positional[count]));
  }
}

// Fills a PackOptions from the arguments behind "pack". Each handler refuses a bad value of its
// own option at once; rules that join options wait until Parse is done, so the order on the
// command line does not matter to them.
Command ParsePack(const std::vector<std::string>& args) {
  PackOptions o;
  // These tell an option that was given from one that was not, which an empty string cannot:
  // --title "" is accepted as an empty title, while leaving out --title is an error.
  bool haveOutput = false, haveTitle = false;
  OptionParser a;
  AddCommonOptions(a, kPackHelp);
  a.Value('o', "output", [&](const std::string& v) { o.output = v, haveOutput = true; });
  a.Value(0, "title", [&](const std::string& v) { o.title = v, haveTitle = true; });
  a.Value(0, "run", [&](const std::string& v) { o.run = v; });
  a.Flag(0, "wait", [&] { o.wait = true; });
  a.Value(0, "default-folder", [&](const std::string& v) { o.defaultFolder = v; });
  a.Value(0, "level", [&](const std::string& v) { o.level = ParseNumber("--level", v, 0, 9); });
  a.Value(0, "threads", [&](const std::string& v) {
    // The range starts at 1, so the cast to unsigned cannot wrap a negative number.
    o.threads = static_cast<unsigned>(ParseNumber("--threads", v, 1, kMaxThreads));
  });
  a.Value(0, "split", [&](const std::string& v) { o.splitSize = ParseSplitSize(v); });
  a.Value(0, "codepage", [&](const std::string& v) { o.codePage = ParseCodePage(v); });
  a.Value(0, "arch", [&](const std::string& v) {
    // An unknown name comes back as an empty result, which is turned into the error here; without
    // --arch the field keeps its default.
    const auto architecture = ArchitectureNamed(v);
    if (!architecture)
      throw UsageError(Format(Translate("--arch expects x86 or x64, not \"%s\""), v));
    o.architecture = *architecture;
  });
  a.Value(0, "stub", [&](const std::string& v) { o.stub = v; });
  a.Value(0, "icon", [&](const std::string& v) { o.icon = v; });
  a.Value(0, "product-name", [&](const std::string& v) { o.productName = v; });
  a.Value(0, "product-version", [&](const std::string& v) { o.productVersion = v; });
  a.Value(0, "company", [&](const std::string& v) { o.company = v; });
  // The one option here that adds up: each use appends a pattern, where the other values are
  // overwritten.
  a.Value(0, "exclude", [&](const std::string& v) { o.exclude.push_back(v); });
  // Kept as typed: the form of the time is not checked here, so a bad one passes this function.
  a.Value(0, "mtime", [&](const std::string& v) { o.mtime = v; });
  a.Value(0, "depfile", [&](const std::string& v) { o.depfile = v; });
  a.Value(0, "depfile-for", [&](const std::string& v) {
    if (v != "make" && v != "ninja")
      throw UsageError(Format(Translate("--depfile-for expects make or ninja, not \"%s\""), v));
    o.depfileForNinja = v == "ninja";
  });
  a.Value(0, "language", [&](const std::string& v) {
    const auto language = StubLanguageNamed(v);
    if (!language)
      throw UsageError(Format(Translate("--language expects pt-BR, en or auto, not \"%s\""), v));
    o.language = *language;
  });
  a.Flag(0, "json", [&] { o.json = true; });
  a.Flag('q', "quiet", [&] { o.quiet = true; });
  // Runs the handlers above. o, haveOutput and haveTitle mean nothing before this line, and what
  // is no option comes back as positional.
  const auto positional = a.Parse(args);
  ExpectPositional(positional, 1, N_("the FOLDER to pack is missing"));
  o.input = positional[0];
  // An empty output name counts as a missing one, unlike an empty title.
  if (!haveOutput || o.output.empty()) throw UsageError(Translate("-o OUTPUT.exe is missing"));
  if (!haveTitle) throw UsageError(Translate("--title TEXT is missing"));
  // Tested after parsing, so --wait may stand before --run.
  if (o.wait && !o.run) throw UsageError(Translate("--wait only makes sense with --run"));
  // run is set but empty after --run "". That passes the --wait check above, which asks only
  // whether it is set, and is stopped here.
  if (o.run && o.run->empty()) throw UsageError(Translate("--run needs a path"));
  if (o.defaultFolder && o.defaultFolder->empty())
    throw UsageError(Translate("--default-folder needs a name"));
  if (o.depfile && o.depfile->empty()) throw UsageError(Translate("--depfile needs a file name"));
  return o;
}

// Shared by list, verify and extract, whose options differ in a few fields. count is how many
// positional arguments the command takes: 1 for the package, 2 when a folder follows, which
// ExtractOptions needs because positional[1] is read for it.
template <class Options>
Command ParseReader(const std::vector<std::string>& args, const char* help, std::size_t count) {
  Options o;
  OptionParser a;
  AddCommonOptions(a, help);
  a.Value(0, "codepage", [&](const std::string& v) { o.codePage = ParseCodePage(v); });
  // The flag exists only for a struct that has the field, decided at compile time. Renaming json
  // or quiet in one of the structs would still compile and silently drop the option from its
  // command.
  if constexpr (requires { o.json; }) a.Flag(0, "json", [&] { o.json = true; });
  if constexpr (requires { o.quiet; }) a.Flag('q', "quiet", [&] { o.quiet = true; });
  // Declared for all three commands because the check after Parse is compiled for each; for list
  // and verify both stay false.
  bool overwrite = false, skipExisting = false;
  if constexpr (std::is_same_v<Options, ExtractOptions>) {
    a.Flag(0, "overwrite", [&] { overwrite = true; });
    a.Flag(0, "skip-existing", [&] { skipExisting = true; });
  }
  const auto positional = a.Parse(args);
  // Two separate flags are kept until now so that giving both is seen in either order; writing
  // straight to o.existing would let the later one win.
  if (overwrite && skipExisting) {
    throw UsageError(Translate("--overwrite and --skip-existing exclude each other"));
  }
  if constexpr (std::is_same_v<Options, ExtractOptions>) {
    if (overwrite) o.existing = ExistingFiles::Overwrite;
    if (skipExisting) o.existing = ExistingFiles::Keep;
  }
  // Comes before positional is indexed, since reading a missing entry would be undefined.
  ExpectPositional(
      positional, count,
      count == 1 ? N_("the PACKAGE is missing") : N_("the PACKAGE and the FOLDER are missing"));
  o.package = positional[0];
  if constexpr (std::is_same_v<Options, ExtractOptions>) o.destination = positional[1];
  return o;
}

}  // namespace

// Looks at args[0] alone to choose the command, so options have to follow it: "--quiet pack" fails
// with --quiet as the unknown command.
Command ParseCommandLine(const std::vector<std::string>& args) {
  // Has to come first: args[0] and args.begin() + 1 below need at least one entry.
  if (args.empty())
    throw UsageError(Translate("the command is missing (pack, list, verify or extract)"));
  const std::string& command = args[0];
  const std::vector<std::string> rest(args.begin() + 1, args.end());
  // Answers these two only in first place; behind a command name, the handlers of AddCommonOptions
  // do.
  if (command == "--version" || command == "-V") return Version();
  if (command == "--help" || command == "-h") return Help(kGeneralHelp);
  if (command == "help") {
    if (rest.empty()) return Help(kGeneralHelp);
    // "help pack" as "pack --help", the way git and cargo answer it.
    if (rest.size() == 1 && HelpOf(rest[0])) return Help(HelpOf(rest[0]));
    throw UsageError(Format(Translate("unknown command: %s"), rest[0]));
  }
  // Catches Answered alone; a UsageError from the parsers passes through to the caller.
  try {
    if (command == "pack") return ParsePack(rest);
    if (command == "list") return ParseReader<ListOptions>(rest, kListHelp, 1);
    if (command == "verify") return ParseReader<VerifyOptions>(rest, kVerifyHelp, 1);
    if (command == "extract") return ParseReader<ExtractOptions>(rest, kExtractHelp, 2);
  } catch (const Answered& answered) {
    return answered.answer;
  }
  // Reached only when no name matched, as each branch above returns or throws.
  throw UsageError(Format(Translate("unknown command: %s"), command));
}

}  // namespace quillspan::packer
