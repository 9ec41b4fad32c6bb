#include "packer/output/depfile.h"

#include <fstream>
#include <system_error>

#include "packer/i18n/packer_error.h"
#include "packer/i18n/text_format.h"
#include "packer/i18n/translation.h"
#include "packer/platform/utf8_path.h"

namespace quillspan::packer {
namespace {

// With '/' on Windows too: make reads a backslash as an escape.
std::string Slashed(std::string text) {
#ifdef _WIN32
  for (char& c : text) c = c == '\\' ? '/' : c;
#endif
  return text;
}

std::string RulePath(const std::filesystem::path& path) {
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(path, error);
  std::string text = Slashed(Utf8FromPath((error ? path : absolute).lexically_normal()));
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

}  // namespace

std::string DependencyWord(const std::string& utf8Path) {
  std::string word;
  std::size_t backslashes = 0;  // just written, right before the character at hand
  for (const char c : utf8Path) {
    if (c == '\n' || c == '\r') {
      throw InputError(Format(
          Translate("the path \"%s\" holds a line break, which a dependency file cannot hold"),
          utf8Path));
    }
    if (c == ' ' || c == '\t') {
      word.append(backslashes, '\\');  // 2N+1 backslashes read back as N and the blank
      word += '\\';
    } else if (c == '#') {
      word += '\\';
    } else if (c == '$') {
      word += '$';
    }
    word += c;
    backslashes = c == '\\' ? backslashes + 1 : 0;
  }
  return word;
}

std::string DependencyRule(const std::string& target,
                           const std::vector<std::string>& prerequisites) {
  std::string rule = DependencyWord(target) + ":";
  for (const std::string& prerequisite : prerequisites)
    rule += " \\\n  " + DependencyWord(prerequisite);
  return rule + "\n";
}

std::vector<std::string> PackPrerequisites(const std::filesystem::path& root,
                                           const ScannedTree& tree,
                                           const std::vector<std::string>& otherInputs,
                                           DepfileReader reader) {
  const auto writable = [reader](const std::string& inside) {
    return reader == DepfileReader::Ninja || inside.find(';') == std::string::npos;
  };
  std::vector<std::string> paths;
  for (const ScannedFolder& folder : tree.folders) {
    if (!writable(folder.shownPath)) continue;
    paths.push_back(
        RulePath(folder.shownPath.empty() ? root : root / PathFromUtf8(folder.shownPath)));
    for (const ScannedFile& file : folder.files) {
      if (writable(ShownPath(folder, file))) paths.push_back(RulePath(SourcePath(folder, file)));
    }
  }
  for (const std::string& input : otherInputs) paths.push_back(RulePath(PathFromUtf8(input)));
  // The folder itself and the other files cannot be left out: make could not read them.
  if (reader == DepfileReader::Make) {
    std::vector<std::string> kept = {RulePath(root)};
    kept.insert(kept.end(), otherInputs.begin(), otherInputs.end());
    for (const std::string& path : kept) {
      if (path.find(';') == std::string::npos) continue;
      throw InputError(Format(Translate("the path \"%s\" holds a ';', which make cannot read in a "
                                        "dependency file: use --depfile-for ninja, or a path "
                                        "without it"),
                              path));
    }
  }
  return paths;
}

void WriteDepfile(const std::filesystem::path& path, const std::string& target,
                  const std::vector<std::string>& prerequisites) {
  const std::string rule = DependencyRule(Slashed(target), prerequisites);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << rule;
  out.close();
  if (!out) {
    throw OutputError(
        Format(Translate("the dependency file \"%s\" cannot be written"), Utf8FromPath(path)));
  }
}

}  // namespace quillspan::packer
