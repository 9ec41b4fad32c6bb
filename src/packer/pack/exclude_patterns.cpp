/*
 * Cleans the user's exclude patterns into globs and tests relative paths against them. The
 * constructor settles for each pattern whether it is compared with a bare name or a whole path, so
 * the later checks need not look at its slashes again. Excludes and PatternExcludingFile try the
 * patterns in the order given through ExcludesOne, which leaves the wildcards to GlobMatches.
 */
#include "packer/pack/exclude_patterns.h"

#include "packer/i18n/packer_error.h"
#include "packer/i18n/translation.h"

namespace quillspan::packer {

bool GlobMatches(std::string_view glob, std::string_view text) {
  // Backtracking over the last star only: linear enough for names and paths, and never
  // exponential, whatever the pattern.
  std::size_t g = 0, t = 0;
  std::size_t starG = std::string_view::npos, starT = 0;
  bool starCrossesLevels = false;
  while (t < text.size()) {
    if (g < glob.size() && glob[g] == '*') {
      starCrossesLevels = g + 1 < glob.size() && glob[g + 1] == '*';
      g += starCrossesLevels ? 2 : 1;
      // "**/" also matches no level at all: "a/**/b" takes "a/b".
      if (starCrossesLevels && g < glob.size() && glob[g] == '/' &&
          GlobMatches(glob.substr(g + 1), text.substr(t))) {
        return true;
      }
      starG = g, starT = t;
      continue;
    }
    if (g < glob.size() && (glob[g] == text[t] || (glob[g] == '?' && text[t] != '/'))) {
      ++g, ++t;
      continue;
    }
    // Let the last star take one more character, if it may.
    if (starG == std::string_view::npos || (!starCrossesLevels && text[starT] == '/')) return false;
    // Retry from just behind the star with one more character given to it: "*.pdb" on "a.b.pdb"
    // first tries ".b" as the ending, fails at 'b', and goes on until the star holds "a.b".
    g = starG, t = ++starT;
  }
  while (g < glob.size() && glob[g] == '*') ++g;
  return g == glob.size();
}

ExcludePatterns::ExcludePatterns(const std::vector<std::string>& patterns) {
  for (const std::string& given : patterns) {
    Pattern p;
    p.text = given;
    p.glob = given;
    for (char& c : p.glob) {
      if (c == '\\') c = '/';
    }
    while (p.glob.starts_with("./")) p.glob.erase(0, 2);
    while (p.glob.starts_with("/")) p.glob.erase(0, 1), p.wholePath = true;
    if (p.glob.ends_with("/")) {
      p.foldersOnly = true;
      while (p.glob.ends_with("/")) p.glob.pop_back();
    }
    if (p.glob.empty()) throw UsageError(Translate("--exclude needs a pattern"));
    // The trailing '/' is gone by now, so "build/" is still matched by name at any depth, while
    // "/build" keeps the wholePath set above and matches at the top only.
    p.wholePath = p.wholePath || p.glob.find('/') != std::string::npos;
    patterns_.push_back(std::move(p));
  }
}

namespace {

bool ExcludesOne(const std::string& glob, bool wholePath, std::string_view path) {
  if (!wholePath) {
    const std::size_t slash = path.rfind('/');
    return GlobMatches(glob, slash == std::string_view::npos ? path : path.substr(slash + 1));
  }
  if (GlobMatches(glob, path)) return true;
  // "dir/**" stands for the folder with everything in it.
  return glob.ends_with("/**") &&
         GlobMatches(std::string_view(glob).substr(0, glob.size() - 3), path);
}

}  // namespace

bool ExcludePatterns::Excludes(std::string_view path, bool isFolder) const {
  for (const Pattern& p : patterns_) {
    if (p.foldersOnly && !isFolder) continue;
    if (ExcludesOne(p.glob, p.wholePath, path)) return true;
  }
  return false;
}

// For "a/b/c.txt" each pattern is tried on "a", "a/b" and then the file itself. The patterns are
// the outer loop, so an earlier pattern wins even when a later one takes a higher folder.
std::string ExcludePatterns::PatternExcludingFile(std::string_view path) const {
  for (const Pattern& p : patterns_) {
    for (std::size_t slash = path.find('/'); slash != std::string_view::npos;
         slash = path.find('/', slash + 1)) {
      if (ExcludesOne(p.glob, p.wholePath, path.substr(0, slash))) return p.text;
    }
    if (!p.foldersOnly && ExcludesOne(p.glob, p.wholePath, path)) return p.text;
  }
  return {};
}

}  // namespace quillspan::packer
