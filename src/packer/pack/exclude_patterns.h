#pragma once
// pack --exclude PATTERN: what of the input folder stays out of the package, with the glob
// patterns tar and zip users know. A pattern is matched against paths inside the folder,
// '/'-separated ('\' counts as '/' too):
//   - without a '/', against the name of every file and folder at any depth ("*.pdb");
//   - with one, against the whole path from the folder ("docs/draft-*", "tests/**");
//   - '*' and '?' match within one name, "**" across levels; "dir/**" also takes dir itself;
//   - a trailing '/' matches folders only ("build/").
// A folder left out takes everything under it.
#include <string>
#include <string_view>
#include <vector>

namespace quillspan::packer {

class ExcludePatterns {
 public:
  ExcludePatterns() = default;
  // Throws UsageError for an empty pattern.
  explicit ExcludePatterns(const std::vector<std::string>& patterns);

  bool Empty() const { return patterns_.empty(); }
  // path: relative, '/'-separated, UTF-8.
  bool Excludes(std::string_view path, bool isFolder) const;
  // The first pattern that leaves out the file at path, by itself or by a folder on its
  // way, as the user gave it; empty when none.
  std::string PatternExcludingFile(std::string_view path) const;

 private:
  struct Pattern {
    std::string glob;
    bool wholePath = false;  // had a '/': matched against the path, not the name
    bool foldersOnly = false;
    std::string text;  // as given, for messages
  };
  std::vector<Pattern> patterns_;
};

// Glob matching as above: '*' and '?' stop at '/', "**" does not.
bool GlobMatches(std::string_view glob, std::string_view text);

}  // namespace quillspan::packer
