#include "packer/files/staged_destination.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdint>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <system_error>
#include <thread>

#include "packer/files/staging_leftovers.h"
#include "packer/i18n/packer_error.h"
#include "packer/i18n/text_format.h"
#include "packer/i18n/translation.h"
#include "packer/platform/case_key.h"
#include "packer/platform/system_reason.h"
#include "packer/platform/utf8_path.h"

namespace quillspan::packer {
namespace {

namespace fs = std::filesystem;

constexpr std::uint32_t kRoot = 0;
constexpr std::size_t kWriteSize = 1 << 20;

// sentence: a translatable text with one "%s" for the path.
[[noreturn]] void Fail(const char* sentence, const fs::path& path) {
  throw OutputError(Format(Translate(sentence), Utf8FromPath(path)));
}

// sentence: the same, with a second "%s" for the system's reason.
[[noreturn]] void Fail(const char* sentence, const fs::path& path, const std::error_code& reason) {
  throw OutputError(Format(Translate(sentence), Utf8FromPath(path), ReasonText(reason)));
}

[[noreturn]] void FailLink(const fs::path& path) {
  Fail(N_("\"%s\" is a link; nothing is written through it"), path);
}

// Compared as Windows compares names, which is what a package's names are made for.
bool SameNameAnyCase(const std::string& a, const std::string& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) ==
           std::tolower(static_cast<unsigned char>(y));
  });
}

// Inside a staging folder: the bodies under files/, mirroring the destination, and the
// replaced files under kept/, by number, so no name of the package can meet one of ours.
constexpr std::string_view kFiles = "files";
constexpr std::string_view kKept = "kept";

// For the race tests alone: QUILLSPAN_TEST_STOP_AFTER_MOVE=N stops the process (SIGSTOP)
// once file number N is in place, so that a test can change the destination at that very
// point and let it go on.
void StopForTest(std::uint32_t file) {
#ifndef _WIN32
  static const char* const wanted = std::getenv("QUILLSPAN_TEST_STOP_AFTER_MOVE");
  if (wanted && std::strtoul(wanted, nullptr, 10) == file) raise(SIGSTOP);
#else
  (void)file;
#endif
}

}  // namespace

StagedDestination::LevelChain::LevelChain(const StagedDestination& owner, std::uint32_t base,
                                          FolderHandle* baseHandle, bool destination)
    : owner_(owner), base_(base), baseHandle_(baseHandle), destination_(destination) {}

void StagedDestination::LevelChain::Clear() { open_.clear(); }

bool StagedDestination::LevelChain::StillInPlace(std::uint32_t& moved) const {
  for (std::size_t i = 0; i < open_.size(); ++i) {
    const FolderHandle& above = i == 0 ? *baseHandle_ : open_[i - 1].second;
    if (!above.StillHolds(owner_.NodeName(owner_.nodes_[open_[i].first]), open_[i].second)) {
      moved = open_[i].first;
      return false;
    }
  }
  return true;
}

const FolderHandle* StagedDestination::LevelChain::Get(std::uint32_t node, std::uint32_t& failedAt,
                                                       EntryKind& found,
                                                       std::error_code& error) {
  path_.clear();
  for (std::uint32_t n = node; n != base_; n = owner_.nodes_[n].parent) path_.push_back(n);
  std::reverse(path_.begin(), path_.end());
  std::size_t same = 0;
  while (same < open_.size() && same < path_.size() && open_[same].first == path_[same]) ++same;
  open_.resize(same);
  for (std::size_t i = same; i < path_.size(); ++i) {
    const FolderHandle& above = open_.empty() ? *baseHandle_ : open_.back().second;
    FolderHandle level;
    error = above.OpenChild(owner_.NodeName(owner_.nodes_[path_[i]]), level, found,
                            /*holdAgainstRename=*/destination_);
    if (error) {
      failedAt = path_[i];
      return nullptr;
    }
    open_.emplace_back(path_[i], std::move(level));
  }
  return open_.empty() ? baseHandle_ : &open_.back().second;
}

StagedDestination::StagedDestination(const fs::path& root, ExistingFiles existing)
    : root_(root), existing_(existing) {
  nodes_.push_back(Node{kRoot, 0, 0, Place::Existing, false, 0, 0});
}

void StagedDestination::Open(const std::vector<std::string>& topNames) {
  {
    const auto hold = InterruptHold();
    // Outermost first, so the levels made are in order whatever stops the loop. These are
    // the user's own path, above the destination: made by name.
    std::vector<fs::path> missing;
    for (fs::path level = root_; !level.empty(); level = level.parent_path()) {
      std::error_code error;
      if (fs::symlink_status(level, error).type() != fs::file_type::not_found) break;
      missing.insert(missing.begin(), level);
      if (level == level.parent_path()) break;
    }
    removeRootLevels_.Set([this] {
      for (const Area& area : areas_) area.anchorHandle.CloseForUndo();
      rootHandle_.CloseForUndo();
      for (auto it = rootLevelsMade_.rbegin(); it != rootLevelsMade_.rend(); ++it) {
        std::error_code ignored;
        fs::remove(*it, ignored);  // only when empty
      }
    });
    for (const fs::path& level : missing) {
      std::error_code error;
      if (!fs::create_directory(level, error) || error) {
        Fail(N_("the destination folder \"%s\" cannot be created: %s"), root_,
             error ? error : std::make_error_code(std::errc::file_exists));
      }
      rootLevelsMade_.push_back(level);
    }
  }
  // The root_ as the user named it may be a link to a folder; only below it are links
  // refused.
  if (const std::error_code error = FolderHandle::OpenPath(root_, rootHandle_)) {
    Fail(N_("the destination folder \"%s\" cannot be created: %s"), root_, error);
  }
  nodes_[kRoot].device = rootHandle_.Device();
  destination_ = std::make_unique<LevelChain>(*this, kRoot, &rootHandle_, true);
  RemoveLeftovers(rootHandle_, kRoot);
  MakeArea(kRoot, topNames);
  removeStaging_.Set([this] { RemoveStaging(/*byOwner=*/false); });
  undoMoves_.Set([this] { UndoMoves(); });
  for (std::uint32_t node = 1; node < nodes_.size(); ++node) PlaceLevel(node);
  for (std::uint32_t file = 0; file < files_.size(); ++file) LookAtFile(file);
}

StagedDestination::~StagedDestination() {
  {
    const auto hold = InterruptHold();
    pool_.reset();  // its threads end before anything they write into is removed
    workerChains_.clear();
  }
  body_ = NewFile();
  undoMoves_.Run();
  const auto hold = InterruptHold();
  // Windows removes no folder while a handle in it is open.
  CloseLevels();
  for (Area& area : areas_) {
    area.files.Close();
    area.kept.Close();
    area.lock = NewFile();
  }
  removeStaging_.Run();
  for (Area& area : areas_) area.anchorHandle.Close();
  rootHandle_.Close();
  removeRootLevels_.Run();
}

void StagedDestination::CloseLevels() {
  if (destination_) destination_->Clear();
  for (Area& area : areas_) area.staged->Clear();
}

void StagedDestination::RemoveLeftovers(const FolderHandle& folder, std::uint32_t node) {
  const std::size_t removed = RemoveStagingLeftovers(folder);
  if (removed == 0) return;
  const std::string line =
      Format(TranslatePlural("removed %s staging folder that an extract which did not finish "
                             "left in \"%s\"",
                             "removed %s staging folders that extracts which did not finish "
                             "left in \"%s\"",
                             removed),
             removed, Utf8FromPath(Below(node)));
  std::fprintf(stderr, "quillspan: %s\n", line.c_str());
  leftoversRemoved_ += removed;
}

void StagedDestination::MakeArea(std::uint32_t anchor, const std::vector<std::string>& avoid) {
  const fs::path shown = Below(anchor);
  Area area;
  area.anchor = anchor;
  if (anchor == kRoot) {
    // Opened again, so that the undo on the watcher's thread has a handle of its own.
    if (const std::error_code error = FolderHandle::OpenPath(root_, area.anchorHandle))
      Fail(N_("nothing can be written in the folder \"%s\": %s"), shown, error);
  } else {
    EntryKind found;
    const Node& n = nodes_[anchor];
    const FolderHandle& parent = Destination(n.parent);
    if (const std::error_code error = parent.OpenChild(NodeName(n), area.anchorHandle, found))
      Fail(N_("nothing can be written in the folder \"%s\": %s"), shown, error);
  }
  std::error_code error;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string name = StagingFolderName(attempt);
    if (std::any_of(avoid.begin(), avoid.end(),
                    [&](const std::string& top) { return SameNameAnyCase(top, name); })) {
      continue;
    }
    const auto hold = InterruptHold();
    error = area.anchorHandle.MakeFolder(name);
    if (IsAlreadyThere(error)) continue;
    if (error) break;
    area.name = name;
    break;
  }
  if (area.name.empty()) {
    Fail(N_("nothing can be written in the folder \"%s\": %s"), shown,
         error ? error : std::make_error_code(std::errc::file_exists));
  }
  // Registered at once: from here on an interrupt removes it.
  areas_.push_back(std::move(area));
  Area& made = areas_.back();
  FolderHandle staging;
  EntryKind found;
  error = made.anchorHandle.OpenChild(made.name, staging, found, /*holdAgainstRename=*/false);
  if (!error && !LockStagingFolder(staging, made.lock)) error = LastSystemError();
  if (!error) error = staging.MakeFolder(kFiles);
  if (!error) error = staging.MakeFolder(kKept);
  if (!error) error = staging.OpenChild(kFiles, made.files, found, false);
  if (!error) error = staging.OpenChild(kKept, made.kept, found, false);
  if (error) Fail(N_("nothing can be written in the folder \"%s\": %s"), shown, error);
  made.staged = std::make_unique<LevelChain>(*this, anchor, &made.files, false);
}

fs::path StagedDestination::ShownFolder(std::uint32_t node) const {
  std::vector<std::uint32_t> chain;
  for (std::uint32_t n = node; n != kRoot; n = nodes_[n].parent) chain.push_back(n);
  fs::path relative;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    relative /= PathFromUtf8(NodeName(nodes_[*it]));
  return relative;
}

fs::path StagedDestination::Below(std::uint32_t node) const {
  return node == kRoot ? root_ : root_ / ShownFolder(node);
}

fs::path StagedDestination::InPackage(std::uint32_t file) const {
  const File& f = files_[file];
  return ShownFolder(f.node) / PathFromUtf8(NameOf(f.name, f.nameLength));
}

const FolderHandle& StagedDestination::Destination(std::uint32_t node) {
  std::uint32_t failedAt = node;
  EntryKind found = EntryKind::Missing;
  std::error_code error;
  if (const FolderHandle* handle = destination_->Get(node, failedAt, found, error)) return *handle;
  const fs::path shown = Below(failedAt);
  if (found == EntryKind::Link) FailLink(shown);
  Fail(N_("the folder \"%s\" cannot be read: %s"), shown, error);
}

const FolderHandle& StagedDestination::StagedIn(std::vector<std::unique_ptr<LevelChain>>* chains,
                                                std::uint32_t node) {
  std::uint32_t failedAt = node;
  EntryKind found = EntryKind::Missing;
  std::error_code error;
  const std::uint32_t a = nodes_[node].area;
  if (chains && !(*chains)[a]) {
    (*chains)[a] = std::make_unique<LevelChain>(*this, areas_[a].anchor, &areas_[a].files, false);
  }
  LevelChain& chain = chains ? *(*chains)[a] : *areas_[a].staged;
  if (const FolderHandle* handle = chain.Get(node, failedAt, found, error)) return *handle;
  Fail(N_("nothing can be written in the folder \"%s\": %s"), Below(failedAt), error);
}

std::uint32_t StagedDestination::AddLevel(std::uint32_t parent, std::string_view name) {
  std::string key(name);
  key.append(1, '\0').append(std::to_string(parent));
  if (const auto found = nodeKeys_.find(key); found != nodeKeys_.end()) return found->second;
  const auto index = static_cast<std::uint32_t>(nodes_.size());
  nodes_.push_back(Node{parent, static_cast<std::uint32_t>(names_.size()),
                        static_cast<std::uint16_t>(name.size()), Place::New, false, 0, 0});
  names_.append(name);
  nodeKeys_.emplace(std::move(key), index);
  return index;
}

void StagedDestination::PlaceLevel(std::uint32_t index) {
  Node& node = nodes_[index];
  const Node& above = nodes_[node.parent];
  const std::string name(NodeName(node));
  node.area = above.area;
  // Below a folder the destination lacks, nothing is there to look at.
  if (above.place == Place::Existing) {
    const FolderHandle& folder = Destination(node.parent);
    const EntryLook look = folder.Look(name);
    const fs::path shown = Below(node.parent) / PathFromUtf8(name);
    if (look.error) Fail(N_("the folder \"%s\" cannot be read: %s"), shown, look.error);
    switch (look.kind) {
      case EntryKind::Missing:
        node.place = Place::TopNew;
        break;
      case EntryKind::Folder:
        node.place = Place::Existing;
        node.device = look.device;
        break;
      case EntryKind::Link:
        FailLink(shown);
      default:
        Fail(N_("the folder \"%s\" cannot be created"), shown);
    }
  }
  if (node.place == Place::Existing && node.device != above.device) {
    // A mount point: a rename from the root's staging folder cannot reach it.
    node.area = static_cast<std::uint32_t>(areas_.size());
    RemoveLeftovers(Destination(index), index);
    MakeArea(index, {});
    return;
  }
  const FolderHandle& stagedParent = Staged(node.parent);
  if (const std::error_code error = stagedParent.MakeFolder(name)) {
    Fail(N_("the folder \"%s\" cannot be created: %s"), Below(index), error);
  }
}

void StagedDestination::Reserve(std::size_t files, std::size_t nameBytes) {
  files_.reserve(files);
  names_.reserve(names_.size() + nameBytes);
}

std::uint32_t StagedDestination::AddFolder(std::string_view relative) {
  std::uint32_t node = kRoot;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= relative.size(); ++i) {
    if (i == relative.size() || relative[i] == '\\' || relative[i] == '/') {
      if (i > start) node = AddLevel(node, relative.substr(start, i - start));
      start = i + 1;
    }
  }
  return node;
}

void StagedDestination::AddFile(std::uint32_t folder, std::string_view name) {
  files_.push_back(File{folder, static_cast<std::uint32_t>(names_.size()),
                        static_cast<std::uint16_t>(name.size()), kInNewFolder});
  names_.append(name);
}

void StagedDestination::LookAtFile(std::uint32_t index) {
  File& f = files_[index];
  if (nodes_[f.node].place != Place::Existing) return;
  const EntryLook look = Destination(f.node).Look(NameOf(f.name, f.nameLength));
  if (look.error) Fail(N_("the file \"%s\" cannot be read: %s"), Shown(index), look.error);
  switch (look.kind) {
    case EntryKind::Missing:
      f.state = kNew;
      return;
    case EntryKind::Link:
      FailLink(Shown(index));
    case EntryKind::Folder:
      Fail(N_("a folder named \"%s\" is already there"), Shown(index));
    default:
      break;
  }
  switch (existing_) {
    case ExistingFiles::Overwrite:
      f.state = kReplace;
      return;
    case ExistingFiles::Keep:
      f.state = kSkip;
      return;
    case ExistingFiles::Refuse:
      break;
  }
  Fail(N_("the file \"%s\" is already there: --overwrite replaces existing files, "
          "--skip-existing keeps them"),
       Shown(index));
}

void StagedDestination::BeginBody(std::uint32_t file) {
  const File& f = files_[file];
  bodyFile_ = file;
  bodyBuffer_.clear();
  if (const std::error_code error = Staged(f.node).MakeFile(NameOf(f.name, f.nameLength), body_))
    Fail(N_("the file \"%s\" cannot be created: %s"), Shown(file), error);
}

// Unknown times come as the smallest number: a warning, and the file as it is.
constexpr std::int64_t kNoTime = INT64_MIN;

void StagedDestination::WriteWholeBody(std::uint32_t file, std::string bytes,
                                       std::optional<std::int64_t> modifiedUnixSeconds) {
  if (!pool_) {
    // Past three threads the kernel's locks on the folders being filled take the gain
    // (measured on 200,000 files of 10 to 400 bytes: 1 thread 4.0 s, 3 2.9 s, 4 2.9 s).
    const unsigned workers = std::clamp(std::thread::hardware_concurrency(), 1u, 3u);
    workerChains_.resize(workers);
    for (auto& chains : workerChains_) chains.resize(areas_.size());
    const auto hold = InterruptHold();
    pool_ = std::make_unique<BodyPool>(
        workers, [this](unsigned worker, std::uint32_t f, const std::string& b, std::int64_t m) {
          WriteInWorker(worker, f, b, m);
        });
  }
  pool_->Submit(file, std::move(bytes), modifiedUnixSeconds.value_or(kNoTime));
}

void StagedDestination::WriteInWorker(unsigned worker, std::uint32_t file,
                                      const std::string& bytes, std::int64_t modified) {
  const File& f = files_[file];
  NewFile out;
  const FolderHandle& folder = StagedIn(&workerChains_[worker], f.node);
  if (const std::error_code error = folder.MakeFile(NameOf(f.name, f.nameLength), out))
    Fail(N_("the file \"%s\" cannot be created: %s"), Shown(file), error);
  if (const std::error_code error = out.Write(bytes))
    Fail(N_("the file \"%s\" cannot be written: %s"), Shown(file), error);
  const bool timeSet = modified != kNoTime && !out.SetModified(modified);
  if (const std::error_code error = out.Close())
    Fail(N_("the file \"%s\" cannot be written: %s"), Shown(file), error);
  if (!timeSet) {
    const std::string warning = Format(Translate("warning: the time of \"%s\" could not be set"),
                                       Utf8FromPath(Shown(file)));
    std::fprintf(stderr, "quillspan: %s\n", warning.c_str());
  }
}

void StagedDestination::FlushBody() {
  if (const std::error_code error = body_.Write(bodyBuffer_))
    Fail(N_("the file \"%s\" cannot be written: %s"), Shown(bodyFile_), error);
  bodyBuffer_.clear();
}

void StagedDestination::WriteBody(std::string_view bytes) {
  if (bodyBuffer_.empty() && bytes.size() >= kWriteSize) {
    if (const std::error_code error = body_.Write(bytes))
      Fail(N_("the file \"%s\" cannot be written: %s"), Shown(bodyFile_), error);
    return;
  }
  bodyBuffer_.append(bytes);
  if (bodyBuffer_.size() >= kWriteSize) FlushBody();
}

bool StagedDestination::EndBody(std::int64_t modifiedUnixSeconds) {
  FlushBody();
  const bool timeSet = !body_.SetModified(modifiedUnixSeconds);
  if (const std::error_code error = body_.Close())
    Fail(N_("the file \"%s\" cannot be written: %s"), Shown(bodyFile_), error);
  return timeSet;
}

void StagedDestination::PlaceFile(std::uint32_t index) {
  File& f = files_[index];
  const std::string_view name = NameOf(f.name, f.nameLength);
  const FolderHandle& target = Destination(f.node);
  const FolderHandle& staged = Staged(f.node);
  if (f.state == kNew) {
    const std::error_code error = MoveEntry(staged, name, target, name, /*replace=*/false);
    if (!error) {
      f.flags |= kMoved;
      return;
    }
    if (!IsAlreadyThere(error)) Fail(N_("the file \"%s\" cannot be created: %s"), Shown(index), error);
    // Another program put something there since it was looked at.
    const EntryLook look = target.Look(name);
    if (look.kind == EntryKind::Link) FailLink(Shown(index));
    if (look.kind == EntryKind::Folder) Fail(N_("a folder named \"%s\" is already there"), Shown(index));
    if (existing_ == ExistingFiles::Keep) {
      f.state = kSkip;
      return;
    }
    if (existing_ == ExistingFiles::Refuse) {
      Fail(N_("the file \"%s\" is already there: --overwrite replaces existing files, "
              "--skip-existing keeps them"),
           Shown(index));
    }
    f.state = kReplace;
  }
  // A second name keeps the old file while the new one takes its name in one rename, so
  // the name is never empty. Without hard links, it is moved aside first.
  const Area& area = areas_[nodes_[f.node].area];
  const std::string kept = std::to_string(index);
  if (!LinkFile(target, name, area.kept, kept)) {
    f.flags |= kKeptAsLink;
  } else if (const std::error_code error = MoveEntry(target, name, area.kept, kept, true)) {
    Fail(N_("the file \"%s\" cannot be replaced: %s"), Shown(index), error);
  } else {
    f.flags |= kKeptByMove;
  }
  if (const std::error_code error = MoveEntry(staged, name, target, name, /*replace=*/true))
    Fail(N_("the file \"%s\" cannot be replaced: %s"), Shown(index), error);
  f.flags |= kMoved;
}

void StagedDestination::PlaceFolder(std::uint32_t index) {
  Node& n = nodes_[index];
  const std::string_view name = NodeName(n);
  const FolderHandle& target = Destination(n.parent);
  // Windows renames no folder while a handle inside it is open.
  areas_[n.area].staged->Clear();
  const FolderHandle& staged = Staged(n.parent);
  const std::error_code error = MoveEntry(staged, name, target, name, /*replace=*/false);
  if (!error) {
    n.moved = true;
    return;
  }
  const fs::path shown = Below(index);
  if (IsAlreadyThere(error) && target.Look(name).kind == EntryKind::Link) FailLink(shown);
  Fail(N_("the folder \"%s\" cannot be created: %s"), shown, error);
}

// A folder held could be renamed away and a link put at its name while files moved into it
// (Windows forbids that; POSIX does not): the files went where the folder went, inside the
// destination, but not where the user will look. Refused, and undone, as a link on the way.
void StagedDestination::CheckLevelsStayed() {
  std::uint32_t moved = kRoot;
  if (!destination_->StillInPlace(moved)) FailLink(Below(moved));
}

void StagedDestination::Commit() {
  if (pool_) {
    pool_->Finish();
    const auto hold = InterruptHold();
    pool_.reset();
    workerChains_.clear();
  }
  const auto hold = InterruptHold();
  // From the first move on, an interrupt waits for the last: then there is nothing to put
  // back, or a failure has put everything back.
  CommitHasBegun();
  // Every level is opened anew and held while files move into it: one that became a link
  // since it was looked at is refused, not followed.
  destination_->Clear();
  std::uint32_t folder = kRoot;
  for (std::uint32_t i = 0; i < files_.size(); ++i) {
    if (files_[i].state != kNew && files_[i].state != kReplace) continue;
    if (files_[i].node != folder) CheckLevelsStayed();
    folder = files_[i].node;
    PlaceFile(i);
    StopForTest(i);
  }
  CheckLevelsStayed();
  for (std::uint32_t i = 1; i < nodes_.size(); ++i) {
    if (nodes_[i].place == Place::TopNew) PlaceFolder(i);
  }
  undoMoves_.Keep();
  removeRootLevels_.Keep();
  CloseLevels();
  RemoveStaging(/*byOwner=*/true);  // with it, the old files kept
  removeStaging_.Keep();
}

void StagedDestination::UndoMoves() {
  std::uint32_t failedAt;
  EntryKind found;
  std::error_code error;
  for (std::uint32_t i = static_cast<std::uint32_t>(nodes_.size()); i-- > 1;) {
    Node& n = nodes_[i];
    if (!n.moved) continue;
    const FolderHandle* target = destination_->Get(n.parent, failedAt, found, error);
    const FolderHandle* staged = areas_[n.area].staged->Get(n.parent, failedAt, found, error);
    if (target && staged) MoveEntry(*target, NodeName(n), *staged, NodeName(n), false);
  }
  for (std::uint32_t i = static_cast<std::uint32_t>(files_.size()); i-- > 0;) {
    const File& f = files_[i];
    if (!(f.flags & (kMoved | kKeptByMove))) continue;
    const FolderHandle* target = destination_->Get(f.node, failedAt, found, error);
    if (!target) continue;  // a level became a link: nothing is done through it
    const std::string_view name = NameOf(f.name, f.nameLength);
    if (f.flags & (kKeptAsLink | kKeptByMove)) {
      // Over the new file, in one step.
      MoveEntry(areas_[nodes_[f.node].area].kept, std::to_string(i), *target, name, true);
    } else {
      target->RemoveFile(name);
    }
  }
}

void StagedDestination::RemoveStaging(bool byOwner) {
  for (auto it = areas_.rbegin(); it != areas_.rend(); ++it) {
    if (byOwner) {
      it->staged->Clear();
      it->files.Close();
      it->kept.Close();
      it->lock = NewFile();
    } else {
      // The pool is made and reset on the command's thread under the hold, which the
      // interrupt's undo holds too.
      if (pool_) pool_->Abandon();
      it->files.CloseForUndo();
      it->kept.CloseForUndo();
      it->lock.CloseForUndo();  // Windows deletes no file open without sharing
    }
    it->anchorHandle.RemoveTree(it->name);  // removes links, never what they lead to
  }
}

}  // namespace quillspan::packer
