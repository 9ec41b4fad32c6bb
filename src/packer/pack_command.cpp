#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>

#include "case_key.h"
#include "code_page.h"
#include "commands.h"
#include "embedded_stub.h"
#include "folder_scan.h"
#include "package/format.h"
#include "package_builder.h"
#include "packer_error.h"
#include "progress_bar.h"
#include "stub_resources.h"
#include "temporary_output.h"
#include "utf8_path.h"

namespace quillspan::packer {
namespace {

std::string EncodeText(CodePage& codePage, const std::string& text, const char* what) {
  auto encoded = codePage.Encode(text);
  if (!encoded) {
    throw InputError(std::string(what) + " \"" + text +
                     "\" não pode ser escrito na página de código " +
                     std::to_string(codePage.Number()));
  }
  if (encoded->size() > kMaxTextLength) {
    throw InputError(std::string(what) + " \"" + text +
                     "\" passa de 255 bytes na página de código " +
                     std::to_string(codePage.Number()));
  }
  return *encoded;
}

// The --run path as the catalogue spells it; it must name one of the packed files.
std::string ProgramPath(const ScannedTree& tree, CodePage& codePage, const std::string& run) {
  std::string path = run;
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  const std::string encoded = EncodeText(codePage, path, "o programa de --run");
  for (const ScannedFolder& folder : tree.folders) {
    for (const ScannedFile& file : folder.files) {
      if ((folder.path.empty() ? file.name : folder.path + "\\" + file.name) == encoded) {
        return encoded;
      }
    }
  }
  throw InputError("--run \"" + run + "\" não é um arquivo da pasta de entrada");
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
    throw UsageError("o arquivo de saída \"" + Utf8FromPath(output) +
                     "\" fica dentro da pasta de entrada");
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
    throw InputError("não foi possível ler o extrator \"" + *o.stub + "\"");
  }
  return stub;
}

}  // namespace

int RunPack(const PackOptions& o) {
  const std::filesystem::path input = PathFromUtf8(o.input);
  const std::filesystem::path output = PathFromUtf8(o.output);
  CodePage codePage(o.codePage);

  const ScannedTree tree = ScanFolder(input, codePage);
  CheckOutputOutsideInput(input, output);
  std::error_code error;
  if (std::filesystem::is_directory(output, error)) {
    throw OutputError("a saída \"" + o.output + "\" é uma pasta");
  }

  PackageTexts texts;
  texts.title = EncodeText(codePage, o.title, "o título");
  if (o.run) texts.program = ProgramPath(tree, codePage, *o.run);
  texts.wait = o.wait;
  if (o.defaultFolder) {
    texts.defaultFolder = EncodeText(codePage, "\\" + *o.defaultFolder + "\\", "a pasta padrão");
  }
  const std::string stub = ApplyPublisherResources(
      ReadStub(o), {o.icon, o.productName, o.productVersion, o.company});

  TemporaryOutput out(output);
  {
    ProgressBar bar(tree.totalBytes, "empacotando");
    WritePackage(tree, texts, stub, o.level, o.threads, out,
                 [&](std::int64_t n) { bar.Advance(n); });
  }
  out.Commit();
  std::printf("%s: %zu arquivos, %zu pastas, %lld bytes em %lld bytes\n", o.output.c_str(),
              tree.fileCount, tree.folders.size() - 1, static_cast<long long>(tree.totalBytes),
              static_cast<long long>(out.Size()));
  return 0;
}

}  // namespace quillspan::packer
