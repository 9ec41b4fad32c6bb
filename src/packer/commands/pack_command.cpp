#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <system_error>

#include "package/format.h"
#include "package/safe_names.h"
#include "packer/commands/commands.h"
#include "packer/files/output_target.h"
#include "packer/files/temporary_output.h"
#include "packer/i18n/code_page.h"
#include "packer/i18n/packer_error.h"
#include "packer/i18n/text_format.h"
#include "packer/i18n/translation.h"
#include "packer/output/depfile.h"
#include "packer/output/pack_summary.h"
#include "packer/output/progress_bar.h"
#include "packer/pack/default_folder.h"
#include "packer/pack/embedded_stub.h"
#include "packer/pack/folder_scan.h"
#include "packer/pack/latest_time.h"
#include "packer/pack/package_builder.h"
#include "packer/pack/size_limits.h"
#include "packer/pack/split_output.h"
#include "packer/pack/stub_formats.h"
#include "packer/pack/stub_resources.h"
#include "packer/platform/case_key.h"
#include "packer/platform/interrupt_cleanup.h"
#include "packer/platform/utf8_path.h"

namespace quillspan::packer {
namespace {

// The sentences refusing one text of the header, with the text and the code page in them.
struct TextRefusals {
  const char* notInCodePage;
  const char* tooLong;
};
constexpr TextRefusals kTitleRefusals{
    N_("the title \"%s\" cannot be written in code page %s"),
    N_("the title \"%s\" is longer than 255 bytes in code page %s")};
constexpr TextRefusals kProgramRefusals{
    N_("the program of --run \"%s\" cannot be written in code page %s"),
    N_("the program of --run \"%s\" is longer than 255 bytes in code page %s")};
constexpr TextRefusals kDefaultFolderRefusals{
    N_("the default folder \"%s\" cannot be written in code page %s"),
    N_("the default folder \"%s\" is longer than 255 bytes in code page %s")};

std::string EncodeText(CodePage& codePage, const std::string& text, const TextRefusals& refusals) {
  auto encoded = codePage.Encode(text);
  if (!encoded) {
    std::string message = Format(Translate(refusals.notInCodePage), text, codePage.Number());
    if (const unsigned page = CommonCodePageHolding({text}, codePage.Number())) {
      message += Format(Translate("; code page %s holds it (--codepage %s)"), page, page);
    }
    throw InputError(message);
  }
  if (encoded->size() > kMaxTextLength) {
    throw InputError(Format(Translate(refusals.tooLong), text, codePage.Number()));
  }
  return *encoded;
}

// CreateProcessW, which the package starts its program with, runs Windows programs only.
bool WindowsCanStart(const std::string& path) {
  const std::size_t dot = path.rfind('.');
  if (dot == std::string::npos || path.find('\\', dot) != std::string::npos) return false;
  std::string extension = path.substr(dot + 1);
  for (char& c : extension) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return extension == "exe" || extension == "com";
}

// The --run path as the catalogue spells it; it must name one of the packed files, one that
// Windows can start. "./setup.exe" is "setup.exe": "." levels name no folder.
std::string ProgramPath(const ScannedTree& tree, CodePage& codePage, const std::string& run) {
  std::string path;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= run.size(); ++i) {
    if (i < run.size() && run[i] != '/' && run[i] != '\\') continue;
    const std::string level = run.substr(start, i - start);
    if (level != ".") path += (path.empty() ? "" : "\\") + level;
    start = i + 1;
  }
  const std::string encoded = EncodeText(codePage, path, kProgramRefusals);
  for (const ScannedFolder& folder : tree.folders) {
    for (const ScannedFile& file : folder.files) {
      if ((folder.path.empty() ? file.name : folder.path + "\\" + file.name) != encoded) continue;
      if (!WindowsCanStart(path)) {
        throw UsageError(Format(
            Translate("--run \"%s\" is no program that Windows can start: the package starts "
                      "its program as an .exe or .com file; pack a small setup .exe that runs it"),
            run));
      }
      return encoded;
    }
  }
  // The package names its program exactly as the catalogue spells it: point at a file
  // whose name differs only in case.
  std::string wanted = path;
  for (char& c : wanted) c = c == '\\' ? '/' : c;
  for (const ScannedFolder& folder : tree.folders) {
    for (const ScannedFile& file : folder.files) {
      const std::string shown = ShownPath(folder, file);
      if (CaseKey(shown) != CaseKey(wanted)) continue;
      throw InputError(Format(Translate("--run \"%s\" is not a file of the input folder, but "
                                        "\"%s\" is: write it with that case"),
                              run, shown));
    }
  }
  throw InputError(Format(Translate("--run \"%s\" is not a file of the input folder"), run));
}

// The stub proposes the default folder under the user's temporary folder only when the one
// rule for the package's folder paths takes it; anything else it passes over silently, so
// it is refused here. Without --default-folder, one named after the title.
DefaultFolder ChosenDefaultFolder(CodePage& codePage, const PackOptions& o) {
  if (!o.defaultFolder) return DefaultFolderForTitle(o.title, codePage);
  const std::string& folder = *o.defaultFolder;
  std::string relative = folder;
  while (!relative.empty() && (relative.back() == '\\' || relative.back() == '/')) {
    relative.pop_back();
  }
  if (relative.empty() || !IsSafeCatalogueText<char>(relative, CatalogueText::FolderPath)) {
    throw UsageError(
        Format(Translate("--default-folder \"%s\" is not a plain relative folder: the package "
                         "proposes it under the user's temporary folder, so it cannot be absolute, "
                         "on a drive, hold \"..\" or a device name, or end in a dot or a blank"),
               folder));
  }
  return {relative, DefaultFolderSource::Option};
}

// Stored between backslashes, as the stub reads it.
std::string DefaultFolderText(CodePage& codePage, const DefaultFolder& folder) {
  return EncodeText(codePage, "\\" + folder.name + "\\", kDefaultFolderRefusals);
}

// The package must not be written into the folder being packed: it would pack itself,
// or be packed by the next run.
void CheckOutputOutsideInput(const std::filesystem::path& input,
                             const std::filesystem::path& output) {
  std::error_code error;
  const auto root = std::filesystem::weakly_canonical(input, error);
  const auto target = std::filesystem::weakly_canonical(output, error);
  if (error) return;
  auto r = root.begin();
  auto t = target.begin();
  for (; r != root.end() && t != target.end(); ++r, ++t) {
#ifdef _WIN32
    if (CaseKey(Utf8FromPath(*r)) != CaseKey(Utf8FromPath(*t))) return;  // one name, any case
#else
    if (*r != *t) return;
#endif
  }
  if (r == root.end() || (std::next(r) == root.end() && r->empty())) {
    throw UsageError(Format(Translate("the output file \"%s\" lies inside the input folder"),
                            Utf8FromPath(output)));
  }
}

// --stub wins over --arch: the image given is taken as it is.
std::string ReadStub(const PackOptions& o) {
  if (!o.stub) return std::string(EmbeddedStub(o.architecture));
  std::ifstream in(PathFromUtf8(*o.stub), std::ios::binary);
  std::ostringstream bytes;
  if (in) bytes << in.rdbuf();
  const std::string stub = bytes.str();
  if (!in || stub.empty()) {
    throw InputError(Format(Translate("the extractor \"%s\" cannot be read"), *o.stub));
  }
  return stub;
}

}  // namespace

int RunPack(const PackOptions& o) {
  // Before the deflating threads start: they must inherit the blocked signals.
  const InterruptWatch watch;
  const auto start = std::chrono::steady_clock::now();
  const std::filesystem::path input = PathFromUtf8(o.input);
  const std::filesystem::path output = PathFromUtf8(o.output);
  CodePage codePage(o.codePage);

  // The texts are judged before the folder is read: a refusal costs no scan.
  PackageTexts texts;
  texts.title = EncodeText(codePage, o.title, kTitleRefusals);
  texts.wait = o.wait;
  const DefaultFolder defaultFolder = ChosenDefaultFolder(codePage, o);
  texts.defaultFolder = DefaultFolderText(codePage, defaultFolder);

  ScanOptions scan{ExcludePatterns(o.exclude), LatestStoredTime(o.mtime)};
  const ScannedTree tree = ScanFolder(input, codePage, scan);
  CheckOutputOutsideInput(input, output);
  const std::filesystem::path target = ResolveOutputTarget(output);
  if (o.run) {
    // A program left out would be "not a file of the folder": say why.
    std::string run = *o.run;
    for (char& c : run) c = c == '\\' ? '/' : c;
    while (run.starts_with("./")) run.erase(0, 2);
    if (const std::string pattern = scan.exclude.PatternExcludingFile(run); !pattern.empty()) {
      throw UsageError(
          Format(Translate("--run \"%s\" is left out by --exclude \"%s\""), *o.run, pattern));
    }
    texts.program = ProgramPath(tree, codePage, *o.run);
  }
  std::string stub =
      ApplyPublisherResources(ReadStub(o), {o.icon, o.productName, o.productVersion, o.company});
  const std::string stubName = o.stub.value_or(std::string());
  std::optional<StubLanguage> language = o.language;
  if (!language && !o.stub) language = StubLanguage::Auto;
  if (language) {
    stub = ApplyStubLanguage(std::move(stub), *language, stubName);
  } else {
    // A publisher's stub keeps the language it has (nothing: an image whose resources
    // cannot be read, which ApplyStubLanguage refuses when it is an executable).
    language = ReadStubLanguage(stub);
    stub = ApplyStubLanguage(std::move(stub), language.value_or(StubLanguage::Portuguese),
                             stubName);
  }
  // Before anything is written: a package the extractor could not read is no package.
  CheckStubReads(stub, o.splitSize ? kSplitVersion : FormatVersionFor(tree.totalBytes),
                 stubName);
  texts.sizeLimit = PackageSizeLimitFor(stub);
  texts.split = o.splitSize;
  texts.splitTarget = target;

  // What this package is made of, for the build tool to pack again when it changes; judged
  // before anything is written.
  std::vector<std::string> prerequisites;
  if (o.depfile) {
    std::vector<std::string> read;
    if (o.icon) read.push_back(*o.icon);
    if (o.stub) read.push_back(*o.stub);
    prerequisites = PackPrerequisites(
        input, tree, read, o.depfileForNinja ? DepfileReader::Ninja : DepfileReader::Make);
  }
  if (!o.quiet && !WindowsCanStart(o.output)) {
    // Still written: a script may rename it, or ship it for another launcher.
    const std::string warning =
        Format(Translate("warning: \"%s\" does not end in .exe: Windows starts a package with a "
                         "double-click only when its name ends in .exe (or .com)"),
               o.output);
    std::fprintf(stderr, "quillspan: %s\n", warning.c_str());
  }
  TemporaryOutput out(target);
  std::unique_ptr<SplitOutput> split;
  {
    // A script reading the JSON wants nothing else on the terminal either.
    std::optional<ProgressBar> bar;
    if (!o.json && !o.quiet) bar.emplace(tree.totalBytes, Translate("packing"));
    WritePackage(tree, texts, stub, o.level, o.threads, out, [&](std::int64_t n) {
      if (bar) bar->Advance(n);
    }, &split);
  }
  // The side files first: the package is in its place only when its whole set is.
  if (split) split->Commit();
  out.Commit();
  if (o.depfile) WriteDepfile(PathFromUtf8(*o.depfile), o.output, prerequisites);
  PackSummary summary{
      o.output,
      tree,
      out.Size() + (split ? split->SideFileBytes() : 0),
      static_cast<std::int64_t>(stub.size()),
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
      language ? StubLanguageName(*language) : nullptr,
      defaultFolder};
  if (split) {
    summary.split = true;
    summary.sideFiles = split->SideFileCount();
    summary.firstSideFile = SideFilePath<char>(o.output, 1);
    summary.lastSideFile = SideFilePath<char>(o.output, summary.sideFiles);
  }
  if (o.json) {
    PrintPackJson(summary, codePage);
  } else if (!o.quiet) {
    PrintPackSummary(summary);
  }
  return 0;
}

}  // namespace quillspan::packer
