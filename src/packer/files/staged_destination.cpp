#include "packer/files/staged_destination.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

#include <algorithm>
#include <cctype>
#include <system_error>

#include "packer/i18n/packer_error.h"
#include "packer/i18n/text_format.h"
#include "packer/i18n/translation.h"
#include "packer/platform/link_check.h"
#include "packer/platform/system_reason.h"
#include "packer/platform/utf8_path.h"

namespace quillspan::packer {
namespace {

namespace fs = std::filesystem;

// sentence: a translatable text with one "%s" for the path.
[[noreturn]] void Fail(const char* sentence, const fs::path& path) {
  throw OutputError(Format(Translate(sentence), Utf8FromPath(path)));
}

// sentence: the same, with a second "%s" for the system's reason.
[[noreturn]] void Fail(const char* sentence, const fs::path& path, const std::error_code& reason) {
  throw OutputError(Format(Translate(sentence), Utf8FromPath(path), ReasonText(reason)));
}

// Not followed; on Windows a junction or any other reparse point counts as a link.
fs::file_type TypeOf(const fs::path& path) {
#ifdef _WIN32
  if (IsLink(path)) return fs::file_type::symlink;
#endif
  std::error_code error;
  return fs::symlink_status(path, error).type();
}

unsigned long ProcessNumber() {
#ifdef _WIN32
  return GetCurrentProcessId();
#else
  return static_cast<unsigned long>(getpid());
#endif
}

// Compared as Windows compares names, which is what a package's names are made for.
bool SameNameAnyCase(const std::string& a, const std::string& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) ==
           std::tolower(static_cast<unsigned char>(y));
  });
}

// Inside staging: the bodies under files/, mirroring the destination, and the replaced
// files under kept/, by number, so no name of the package can meet one of ours.
const fs::path kFiles = "files";
const fs::path kKept = "kept";

}  // namespace

StagedDestination::StagedDestination(const fs::path& root, const std::vector<std::string>& topNames,
                                     ExistingFiles existing)
    : root_(root), existing_(existing) {
  {
    const auto hold = InterruptHold();
    // Outermost first, so the levels made are in order whatever stops the loop.
    std::vector<fs::path> missing;
    for (fs::path level = root; !level.empty() && TypeOf(level) == fs::file_type::not_found;
         level = level.parent_path()) {
      missing.insert(missing.begin(), level);
      if (level == level.parent_path()) break;
    }
    removeRootLevels_.Set([this] {
      for (auto it = rootLevelsMade_.rbegin(); it != rootLevelsMade_.rend(); ++it) {
        std::error_code ignored;
        fs::remove(*it, ignored);  // only when empty
      }
    });
    for (const fs::path& level : missing) {
      std::error_code error;
      if (!fs::create_directory(level, error) || error) break;
      rootLevelsMade_.push_back(level);
    }
  }
  // The root as the user named it may be a link to a folder; only below it are links
  // refused.
  std::error_code notFolder;
  if (!fs::is_directory(root, notFolder)) {
    Fail(N_("the destination folder \"%s\" cannot be created"), root);
  }

  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string name =
        ".quillspan-extract-" + std::to_string(ProcessNumber()) + "-" + std::to_string(attempt);
    if (std::any_of(topNames.begin(), topNames.end(),
                    [&](const std::string& top) { return SameNameAnyCase(top, name); })) {
      continue;
    }
    const auto hold = InterruptHold();
    std::error_code error;
    if (!fs::create_directory(root / name, error)) {
      if (error && error != std::errc::file_exists) break;
      continue;
    }
    staging_ = root / name;
    removeStaging_.Set([this] {
      std::error_code ignored;
      fs::remove_all(staging_, ignored);  // removes links, never what they lead to
    });
    break;
  }
  std::error_code error;
  if (staging_.empty() || !fs::create_directory(staging_ / kFiles, error) ||
      !fs::create_directory(staging_ / kKept, error)) {
    Fail(N_("the folder \"%s\" cannot be created"), root / ".quillspan-extract");
  }
  undoMoves_.Set([this] { UndoMoves(); });
}

StagedDestination::~StagedDestination() = default;

void StagedDestination::CheckFolderPath(const fs::path& relative) const {
  fs::path walked = root_;
  for (const fs::path& part : relative) {
    walked /= part;
    const fs::file_type type = TypeOf(walked);
    if (type == fs::file_type::symlink)
      Fail(N_("\"%s\" is a link; nothing is written through it"), walked);
    if (type != fs::file_type::not_found && type != fs::file_type::directory)
      Fail(N_("the folder \"%s\" cannot be created"), walked);
  }
}

bool StagedDestination::CheckFileTarget(const fs::path& relative) const {
  const fs::path target = root_ / relative;
  const fs::file_type type = TypeOf(target);
  if (type == fs::file_type::symlink)
    Fail(N_("\"%s\" is a link; nothing is written through it"), target);
  if (type == fs::file_type::directory) Fail(N_("a folder named \"%s\" is already there"), target);
  if (type == fs::file_type::not_found) return true;
  switch (existing_) {
    case ExistingFiles::Overwrite:
      return true;
    case ExistingFiles::Keep:
      return false;
    case ExistingFiles::Refuse:
      break;
  }
  Fail(N_("the file \"%s\" is already there: --overwrite replaces existing files, "
          "--skip-existing keeps them"),
       target);
}

void StagedDestination::AddFolder(const fs::path& relative) {
  CheckFolderPath(relative);
  std::error_code error;
  fs::create_directories(staging_ / kFiles / relative, error);
  if (error) Fail(N_("the folder \"%s\" cannot be created: %s"), root_ / relative, error);
  if (TypeOf(staging_ / kFiles / relative) != fs::file_type::directory)
    Fail(N_("the folder \"%s\" cannot be created"), root_ / relative);
  folders_.push_back(relative);
}

std::optional<fs::path> StagedDestination::AddFile(const fs::path& relative) {
  if (!CheckFileTarget(relative)) return std::nullopt;
  const fs::path staged = staging_ / kFiles / relative;
  if (TypeOf(staged) == fs::file_type::directory)
    Fail(N_("a folder named \"%s\" is already there"), root_ / relative);
  if (fileSet_.insert(relative).second) files_.push_back(relative);
  return staged;
}

void StagedDestination::MakeFolderLevels(const fs::path& relative) {
  fs::path walked = root_;
  for (const fs::path& part : relative) {
    walked /= part;
    const auto hold = InterruptHold();
    const fs::file_type type = TypeOf(walked);
    if (type == fs::file_type::directory) continue;
    if (type == fs::file_type::symlink)
      Fail(N_("\"%s\" is a link; nothing is written through it"), walked);
    std::error_code error;
    if (type != fs::file_type::not_found) Fail(N_("the folder \"%s\" cannot be created"), walked);
    if (!fs::create_directory(walked, error)) {
      Fail(N_("the folder \"%s\" cannot be created: %s"), walked,
           error ? error : std::make_error_code(std::errc::file_exists));
    }
    foldersMade_.push_back(walked);
  }
}

void StagedDestination::PlaceFile(const fs::path& relative) {
  const auto hold = InterruptHold();
  // Looked at again: another program may have put a file there meanwhile.
  if (!CheckFileTarget(relative)) return;
  Placed placed{root_ / relative, {}, false, false};
  std::error_code error;
  if (TypeOf(placed.target) != fs::file_type::not_found) {
    placed.kept = staging_ / kKept / std::to_string(placed_.size());
    // A second name keeps the old file while the new one takes its name in one rename,
    // so the name is never empty. Without hard links, it is moved aside first.
    fs::create_hard_link(placed.target, placed.kept, error);
    placed.keptAsLink = !error;
    if (error) {
      fs::rename(placed.target, placed.kept, error);
      if (error) Fail(N_("the file \"%s\" cannot be replaced: %s"), placed.target, error);
    }
  }
  placed_.push_back(placed);
  fs::rename(staging_ / kFiles / relative, placed.target, error);
  if (error) Fail(N_("the file \"%s\" cannot be replaced: %s"), placed.target, error);
  placed_.back().moved = true;
}

void StagedDestination::Commit() {
  for (const fs::path& folder : folders_) MakeFolderLevels(folder);
  for (const fs::path& file : files_) PlaceFile(file);
  const auto hold = InterruptHold();
  undoMoves_.Keep();
  removeRootLevels_.Keep();
  removeStaging_.Run();  // with it, the old files kept
}

void StagedDestination::UndoMoves() {
  for (auto it = placed_.rbegin(); it != placed_.rend(); ++it) {
    std::error_code ignored;
    if (!it->kept.empty() && (it->moved || !it->keptAsLink)) {
      fs::rename(it->kept, it->target, ignored);  // over the new file, in one step
    } else if (it->moved) {
      fs::remove(it->target, ignored);
    }
  }
  for (auto it = foldersMade_.rbegin(); it != foldersMade_.rend(); ++it) {
    std::error_code ignored;
    fs::remove(*it, ignored);
  }
}

}  // namespace quillspan::packer
