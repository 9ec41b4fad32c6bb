/*
 * Carries out the pack command from its options to the finished package. RunPack scans the folder,
 * checks where the output lies, encodes the header texts and prepares the stub; only then does it
 * open the temporary output, which WritePackage fills and Commit puts in place. The helpers report
 * by throwing, and RunPack catches nothing, so whatever they refuse ends the run before the output
 * is opened. One CodePage serves the scan, the texts and the JSON summary.
 */
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <system_error>

#include "case_key.h"
#include "code_page.h"
#include "commands.h"
#include "embedded_stub.h"
#include "folder_scan.h"
#include "pack_summary.h"
#include "package/format.h"
#include "package_builder.h"
#include "packer_error.h"
#include "progress_bar.h"
#include "stub_resources.h"
#include "temporary_output.h"
#include "text_format.h"
#include "translation.h"
#include "utf8_path.h"

namespace quillspan::packer {
namespace {

// The sentences refusing one text of the header, with the text and the code page in them.
struct TextRefusals {
  // Both sentences take the text first and the code page number second. They are kept
  // untranslated; EncodeText translates the one it throws.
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
    throw InputError(Format(Translate(refusals.notInCodePage), text, codePage.Number()));
  }
  // The limit is on encoded bytes, not characters: in a double-byte code page, 200 characters can
  // take 400 bytes and be refused.
  if (encoded->size() > kMaxTextLength) {
    throw InputError(Format(Translate(refusals.tooLong), text, codePage.Number()));
  }
  return *encoded;
}

// The --run path as the catalogue spells it; it must name one of the packed files.
std::string ProgramPath(const ScannedTree& tree, CodePage& codePage, const std::string& run) {
  std::string path = run;
  // Done before encoding, while the text is UTF-8, where the byte of '/' never occurs inside a
  // longer character.
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  const std::string encoded = EncodeText(codePage, path, kProgramRefusals);
  for (const ScannedFolder& folder : tree.folders) {
    for (const ScannedFile& file : folder.files) {
      // "bin/app.exe" has become "bin\app.exe" and matches file "app.exe" in folder "bin"; files
      // of the top folder have an empty folder path and get no leading backslash. The comparison
      // is exact, so a difference in case is refused.
      if ((folder.path.empty() ? file.name : folder.path + "\\" + file.name) == encoded) {
        return encoded;
      }
    }
  }
  throw InputError(Format(Translate("--run \"%s\" is not a file of the input folder"), run));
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
  // Compared by whole components, so that C:\data2\out.exe does not count as inside C:\data, as it
  // would by a plain text prefix.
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
  // An empty file opens without an error, and inserting nothing marks bytes as failed, not in, so
  // emptiness needs its own test.
  if (!in || stub.empty()) {
    throw InputError(Format(Translate("the extractor \"%s\" cannot be read"), *o.stub));
  }
  return stub;
}

}  // namespace

int RunPack(const PackOptions& o) {
  // Taken before anything else, so the seconds in the summary cover the scan and the commit as
  // well as the compression.
  const auto start = std::chrono::steady_clock::now();
  const std::filesystem::path input = PathFromUtf8(o.input);
  const std::filesystem::path output = PathFromUtf8(o.output);
  CodePage codePage(o.codePage);

  const ScannedTree tree = ScanFolder(input, codePage);
  CheckOutputOutsideInput(input, output);
  std::error_code error;
  // For an output that does not exist yet this is false and does not throw, and packing goes on.
  if (std::filesystem::is_directory(output, error)) {
    throw OutputError(Format(Translate("the output \"%s\" is a folder"), o.output));
  }

  PackageTexts texts;
  texts.title = EncodeText(codePage, o.title, kTitleRefusals);
  if (o.run) texts.program = ProgramPath(tree, codePage, *o.run);
  texts.wait = o.wait;
  // The backslashes are added before encoding: "Tools" is stored as "\Tools\", and both count
  // towards the 255 bytes.
  if (o.defaultFolder) {
    texts.defaultFolder =
        EncodeText(codePage, "\\" + *o.defaultFolder + "\\", kDefaultFolderRefusals);
  }
  // Runs from the inside out: read the stub, set the publisher's resources, then the language.
  // ApplyPublisherResources is called even with none of its options set, because it also refuses a
  // signed stub.
  const std::string stub = ApplyStubLanguage(
      ApplyPublisherResources(ReadStub(o), {o.icon, o.productName, o.productVersion, o.company}),
      o.language);

  TemporaryOutput out(output);
  {
    // A script reading the JSON wants nothing else on the terminal either.
    std::optional<ProgressBar> bar;
    if (!o.json) bar.emplace(tree.totalBytes, Translate("packing"));
    // The enclosing block destroys the bar before the commit and before the summary is printed.
    WritePackage(tree, texts, stub, o.level, o.threads, out, [&](std::int64_t n) {
      if (bar) bar->Advance(n);
    });
  }
  // Not reached when WritePackage throws, so an incomplete package never takes the output's name.
  out.Commit();
  const PackSummary summary{
      o.output, tree, out.Size(),
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
      StubLanguageName(o.language)};
  if (o.json) {
    PrintPackJson(summary, codePage);
  } else {
    PrintPackSummary(summary);
  }
  return 0;
}

}  // namespace quillspan::packer
