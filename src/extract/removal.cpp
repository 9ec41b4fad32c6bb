#include "extract/removal.h"

#include "extract/kept_files.h"
#include "extract/link_guard.h"
#include "extract/run_state.h"
#include "extract/screen.h"
#include "package/path_text.h"
#include "package/safe_names.h"
#include "win/file_system.h"
#include "win/text.h"

namespace quillspan {
namespace {

// The summary's headings, kept in UTF-8 (the stub's texts take half the bytes so).
std::wstring FilesHeader(win::Language language) {
  return win::Utf8ToWide(language == win::Language::English
                             ? "Files that could not be deleted:"
                             : "Arquivos que não puderam ser apagados:");
}
std::wstring FoldersHeader(win::Language language) {
  return win::Utf8ToWide(language == win::Language::English ? "Folders that could not be deleted:"
                                                            : "Pastas que não puderam apagadas:");
}
// A file of the user's that the run replaced and could not put back: where it waits, and
// what to do with it, for it is the user's only copy.
std::wstring KeptHeader(win::Language language) {
  return win::Utf8ToWide(language == win::Language::English
                             ? "Your files that could not be restored:"
                             : "Arquivos seus que não puderam ser restaurados:");
}
std::wstring RenameItTo(win::Language language, const std::wstring& target) {
  return win::Utf8ToWide(language == win::Language::English ? "        rename it to "
                                                            : "        renomeie-o para ") +
         target.substr(target.rfind(L'\\') + 1);
}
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

// A file the run wrote, now: gone already (true), deleted (true), or still there (false:
// held open, or changed since by the packaged program or the user, which makes it theirs).
bool DeleteIfUnchanged(const std::wstring& path, std::int32_t age) {
  if (!win::FileExists(path)) return true;
  if (win::LastWriteDosTime(path) != age) return false;
  return win::ClearReadOnly(path) && win::DeleteFileAt(path);
}

// A folder that is there (hidden and system ones are not looked for) and cannot be removed.
// A link is never removed: that would be deleting through it, or a link someone else made.
bool RemoveIfFound(const std::wstring& path) {
  if (!win::LookUpEntry(path, win::HiddenEntries::NotFound)) return true;
  return !IsLink(path) && win::RemoveFolder(path);
}

}  // namespace

std::vector<std::wstring> UndoExtraction(Screen& screen, RunState& state) {
  std::vector<std::wstring> lines;
  std::vector<std::wstring> notRestored;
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
      // Decoded first, then given its separator (see the extraction run); the root stays empty.
      folders.push_back(JoinPath<wchar_t>(win::AnsiToWide(folder), {}));
      safe.push_back(IsSafeFolderPath<wchar_t>(folders.back()));
    }

    lines.push_back(FilesHeader(state.language));
    // A catalogue read that stopped at a folder has no file list for it.
    std::size_t place = 0;  // in catalogue order, as the run counted
    for (std::size_t i = 0; i < folders.size() && i < catalogue.Files.size(); ++i) {
      const FileList& files = catalogue.Files[i];
      for (std::size_t j = 0; j < files.Count(); ++j, ++place) {
        // Only what the run wrote: not a file the user chose to keep, nor one never reached.
        if (!safe[i] || !state.writes.IsFileWritten(place)) continue;
        const std::wstring name = win::AnsiToWide(files[j].Name);
        if (!IsSafeFileName<wchar_t>(name)) continue;
        const std::wstring path = prefix + folders[i] + name;
        if (GoesThroughLink(path, prefix.size()) || !DeleteIfUnchanged(path, files[j].DosTime)) {
          lines.push_back(kIndent + path);
        }
      }
    }
    // What the run replaced comes back once the run's own file has gone. One that cannot
    // is named where it waits, under a heading of its own: it is no file to delete.
    for (const KeptFile& kept : state.writes.KeptFiles()) {
      if (PutBack(kept)) continue;
      if (notRestored.empty()) notRestored.push_back(KeptHeader(state.language));
      notRestored.push_back(kIndent + kept.keptPath);
      notRestored.push_back(RenameItTo(state.language, kept.target));
    }
    state.writes.ForgetKeptFiles();
    if (lines.size() == 1) lines.clear();
    const std::size_t beforeFolders = lines.size();
    lines.push_back(FoldersHeader(state.language));

    for (std::size_t i = folders.size(); i-- > 1;) {
      if (!safe[i] || !state.writes.IsFolderCreated(i)) continue;
      const std::wstring path = StripSlash(prefix + folders[i]);
      if (GoesThroughLink(path, prefix.size()) || !RemoveIfFound(path)) {
        lines.push_back(kIndent + path);
      }
    }
    for (auto level = state.CreatedLevels.rbegin(); level != state.CreatedLevels.rend(); ++level) {
      if (!RemoveIfFound(*level)) lines.push_back(kIndent + *level);
    }
    if (lines.size() == beforeFolders + 1) lines.pop_back();
  }
  // The user's own files first: they matter most.
  for (std::wstring& line : lines) notRestored.push_back(std::move(line));
  lines.swap(notRestored);
  if (!lines.empty()) screen.ShowSummary(lines);
  return lines;
}

}  // namespace quillspan
