#include "extract/destination.h"

#include <windows.h>

#include <algorithm>

#include "extract/message_numbers.h"
#include "extract/run_state.h"
#include "extract/screen.h"
#include "package/path_text.h"
#include "win/file_system.h"
#include "win/locale_format.h"

namespace quillspan {

std::optional<std::wstring> ResolveDestination(Screen& screen) {
  std::wstring path = StripSlash(screen.DestinationText());
  if (path.find(L':') != std::wstring::npos) return path;

  const std::wstring drive = DrivePart(screen.TreeSelectedPath());
  // The tree selection lends only its drive part, not its folder: with "C:\Temp" selected, both
  // "Data" and "\Data" become "C:\Data".
  path = (!path.empty() && path[0] == L'\\') ? drive + path : drive + L'\\' + path;
  // No tree selection, or a network path: complete it against the current folder.
  if (path.size() < 2 || path[1] != L':') path = win::FullPath(path);
  path = StripSlash(path);

  screen.SetDestinationText(path);
  if (screen.ShowMessage(message::kConfirmFolder, {}) != IDYES) return std::nullopt;
  return path;
}

bool FreeSpaceIsEnough(std::optional<std::int64_t> freeBytes, std::int32_t requiredBytes) {
  // An unknown figure becomes -1, below any requirement of zero or more. The comparison is made in
  // 64 bits, so large drives are not cut short.
  return freeBytes.value_or(-1) >= requiredBytes;
}

bool CheckFreeSpace(Screen& screen, const std::wstring& destination, std::int32_t requiredBytes,
                    const FreeSpaceQuery& freeBytes) {
  if (FreeSpaceIsEnough(freeBytes(destination), requiredBytes)) return true;
  const std::wstring kilobytes = win::FormatNumber(requiredBytes / 1024.0, 0);
  return screen.ShowMessage(message::kFreeSpace, kilobytes) == IDYES;
}

bool CheckFreeSpace(Screen& screen, const std::wstring& destination, std::int32_t requiredBytes) {
  return CheckFreeSpace(screen, destination, requiredBytes, &win::FolderFreeBytes);
}

DestinationCase ClassifyDestination(const std::optional<win::DirectoryEntry>& entry) {
  if (!entry) return DestinationCase::Missing;
  // An existing file can hold nothing: refused now rather than failing file by file.
  if (!entry->IsFolder()) return DestinationCase::ExistingFile;
  // Tested before the read-only mark, so a dot entry that is also read-only still goes on unasked.
  if (entry->name == L"." || entry->name == L"..") return DestinationCase::DotEntry;
  if (entry->IsReadOnly()) return DestinationCase::ReadOnlyFolder;
  return DestinationCase::Folder;
}

namespace {

// The box still shows the destination the main window proposed, untouched by the user.
bool HoldsTheProposal(Screen& screen) {
  const std::wstring proposed = screen.ProposedDestination();
  return !proposed.empty() && screen.DestinationText() == proposed;
}

}  // namespace

bool PrepareDestination(Screen& screen, RunState& state) {
  const std::wstring& root = state.DestinationRoot;
  switch (ClassifyDestination(win::LookUpEntry(root, win::HiddenEntries::Found))) {
    case DestinationCase::Missing:
      // The proposal is a folder of the package's own under the temporary folder, or a
      // temporary folder someone removed: the user has nothing to decide about it.
      if (HoldsTheProposal(screen)) return CreateDestinationLevels(screen, state);
      return screen.ShowMessage(message::kFolderMissing, root) == IDYES &&
             CreateDestinationLevels(screen, state);
    case DestinationCase::ExistingFile:
      screen.ShowMessage(message::kFolderNotCreated, root);
      return false;
    case DestinationCase::DotEntry:
      return true;
    case DestinationCase::ReadOnlyFolder:
      screen.ShowMessage(message::kReadOnlyFolder, root);
      return false;
    case DestinationCase::Folder:
      break;
  }
  return screen.ShowMessage(message::kFolderExists, root) == IDYES;
}

std::wstring NormalisedFolder(const std::wstring& path) {
  // Completed with a backslash first: a bare drive ("d:") names that drive's root here, as
  // it does for the run's paths, not the drive's current folder.
  const std::wstring full = StripSlash(win::FullPath(JoinPath<wchar_t>(path, {})));
  // Win32 drops the spaces and dots that end each level ("n7.\n8 " is n7\n8), and the
  // system's own full path does not always: the folders made, the files written and the
  // levels counted and removed must all have the names the system gives them. The \\?\
  // form is taken by the system as it stands, name for name.
  std::wstring normal = DrivePart(full);
  if (normal.empty() || full.starts_with(L"\\\\?\\")) return full;
  std::wstring_view rest = std::wstring_view(full).substr(normal.size());
  while (!rest.empty()) {
    const std::size_t slash = rest.find(L'\\');
    std::wstring_view name = rest.substr(0, slash);
    rest.remove_prefix(slash == std::wstring_view::npos ? rest.size() : slash + 1);
    while (!name.empty() && (name.back() == L' ' || name.back() == L'.')) name.remove_suffix(1);
    // A level of nothing but spaces and dots, like a doubled backslash, names no level.
    if (!name.empty()) normal.append(L"\\").append(name);
  }
  return normal;
}

bool CreateDestinationLevels(Screen& screen, RunState& state) {
  // The levels are walked on the path that the system will use: "C:\a\..\b" makes C:\b
  // and nothing of a, and the undo removes what was made by its real name.
  const std::wstring root = NormalisedFolder(state.DestinationRoot);
  std::wstring level = DrivePart(root) + L'\\';
  std::wstring_view rest = std::wstring_view(root);
  rest.remove_prefix(std::min(level.size(), rest.size()));
  while (!rest.empty()) {
    const std::size_t slash = rest.find(L'\\');
    const std::size_t take = slash == std::wstring_view::npos ? rest.size() : slash + 1;
    const std::wstring_view name = rest.substr(0, take);
    rest.remove_prefix(take);
    // A doubled backslash names no level; Windows reads it as one, and so do we.
    if (name == L"\\") continue;
    level = StripSlash(level + std::wstring(name));
    const auto entry = win::LookUpEntry(level, win::HiddenEntries::Found);
    if (!entry || !entry->IsFolder()) {
      if (!win::CreateFolder(level)) {
        screen.ShowMessage(message::kFolderNotCreated, state.DestinationRoot);
        return false;
      }
      state.CreatedLevels.push_back(level);
    }
    level = JoinPath<wchar_t>(level, {});
  }
  return true;
}

}  // namespace quillspan
