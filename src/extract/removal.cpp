#include "extract/removal.h"

#include "extract/drive_part.h"
#include "extract/run_state.h"
#include "extract/screen.h"
#include "package/path_text.h"
#include "package/safe_names.h"
#include "win/file_system.h"
#include "win/text.h"

namespace quillspan {
namespace {

constexpr wchar_t kFilesHeader[] = L"Arquivos que não puderam ser apagados:";
constexpr wchar_t kFoldersHeader[] = L"Pastas que não puderam apagadas:";
constexpr wchar_t kIndent[] = L"    ";

// Hourglass while removing; the default cursor again on every path.
class WaitCursor {
 public:
  explicit WaitCursor(Screen& screen) : screen_(screen) { screen_.SetCursor(CursorKind::Wait); }
  ~WaitCursor() { screen_.SetCursor(CursorKind::Default); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;

 private:
  Screen& screen_;
};

bool DeleteIfUnchanged(const std::wstring& path, std::int32_t age) {
  if (!win::FileExists(path)) return true;
  // A file the packaged program (or the user) changed is theirs now: it stays, unlisted.
  if (win::LastWriteDosTime(path) != age) return true;
  return win::ClearReadOnly(path) && win::DeleteFileAt(path);
}

// A folder that is there (hidden and system ones are not looked for) and cannot be removed.
bool RemoveIfFound(const std::wstring& path) {
  if (!win::LookUpEntry(path, win::HiddenEntries::NotFound)) return true;
  return win::RemoveFolder(path);
}

// Drops the last level of path; false when only the drive part would be left.
bool DropLastLevel(std::wstring& path) {
  const std::size_t slash = path.rfind(L'\\');
  const std::size_t drive = DrivePart(path).size();
  if (slash == std::wstring::npos || slash <= drive) return false;
  path.resize(slash);
  while (path.size() > drive + 1 && path.back() == L'\\') path.pop_back();
  return true;
}

}  // namespace

std::vector<std::wstring> UndoExtraction(Screen& screen, const RunState& state) {
  std::vector<std::wstring> lines;
  {
    WaitCursor cursor(screen);
    // Nothing has been extracted anywhere yet; an empty root would make the catalogue's
    // paths relative to the current folder.
    if (state.DestinationRoot.empty()) return lines;
    const Catalogue& catalogue = state.catalogue;
    const std::wstring prefix = JoinPath<wchar_t>(state.DestinationRoot, {});

    // Folders that would lead out of the destination were never made or written to.
    std::vector<std::wstring> folders;
    std::vector<bool> safe;
    for (const std::string& folder : catalogue.Folders) {
      folders.push_back(win::AnsiToWide(folder));
      safe.push_back(IsSafeFolderPath<wchar_t>(folders.back()));
    }

    lines.push_back(kFilesHeader);
    // A catalogue read that stopped at a folder has no file list for it.
    for (std::size_t i = 0; i < folders.size() && i < catalogue.Files.size(); ++i) {
      if (!safe[i]) continue;
      const FileList& files = catalogue.Files[i];
      for (std::size_t j = 0; j < files.Count(); ++j) {
        const std::wstring name = win::AnsiToWide(files[j].Name);
        if (!IsSafeFileName<wchar_t>(name)) continue;
        const std::wstring path = prefix + folders[i] + name;
        if (!DeleteIfUnchanged(path, files[j].DosTime)) lines.push_back(kIndent + path);
      }
    }
    if (lines.size() == 1) lines.clear();
    const std::size_t beforeFolders = lines.size();
    lines.push_back(kFoldersHeader);

    for (std::size_t i = folders.size(); i-- > 1;) {
      if (!safe[i]) continue;
      const std::wstring path = StripSlash(prefix + folders[i]);
      if (!RemoveIfFound(path)) lines.push_back(kIndent + path);
    }
    std::wstring level = StripSlash(state.DestinationRoot);
    for (std::int32_t left = state.CreatedLevels; left > 0; --left) {
      if (!RemoveIfFound(level)) lines.push_back(kIndent + level);
      if (left > 1 && !DropLastLevel(level)) break;
    }
    if (lines.size() == beforeFolders + 1) lines.pop_back();
  }
  if (!lines.empty()) screen.ShowSummary(lines);
  return lines;
}

}  // namespace quillspan
