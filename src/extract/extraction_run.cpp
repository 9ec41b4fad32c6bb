#include "extract/extraction_run.h"

#include "extract/catalogue_folders.h"
#include "extract/message_numbers.h"
#include "extract/overwrite_policy.h"
#include "extract/package_file.h"
#include "extract/payload_entries.h"
#include "extract/removal.h"
#include "extract/run_state.h"
#include "extract/screen.h"
#include "package/path_text.h"
#include "package/safe_names.h"
#include "win/text.h"

namespace quillspan {
namespace {

constexpr wchar_t kProgressCaption[] = L"Andamento da Descompressão";

// The progress window of one run, closed on every path.
class ProgressScope {
 public:
  ProgressScope(Screen& screen, std::int32_t totalBytes, bool& stopRequested) : screen_(screen) {
    screen_.OpenProgress(kProgressCaption, totalBytes, stopRequested);
  }
  ~ProgressScope() { screen_.CloseProgress(); }
  ProgressScope(const ProgressScope&) = delete;
  ProgressScope& operator=(const ProgressScope&) = delete;

 private:
  Screen& screen_;
};

}  // namespace

RunEnd RunExtraction(Screen& screen, const PackageHeader& header, RunState& state) {
  // Declared in this order so they are released walk (and its decompressor) first, then
  // the progress window, then the package file.
  PackageFile package(header.ExePath);
  if (!ReadCatalogue(package, header, state, screen)) return RunEnd::FolderFailed;
  ProgressScope progress(screen, header.RequiredBytes, state.StopRequested);
  // The payload follows the catalogue's last record.
  PayloadWalk walk(package, state.catalogue);
  walk.SetInputRefillHandler([&screen] { screen.RefreshAndPump(); });

  const RunPayload payload{walk, screen, state.StopRequested};
  const Catalogue& catalogue = state.catalogue;
  const std::wstring rootPrefix = JoinPath<wchar_t>(state.DestinationRoot, {});
  OverwritePolicy policy;
  std::int64_t doneBytes = 0;
  auto stop = [&] {
    screen.SetCursor(CursorKind::Default);
    UndoExtraction(screen, state);
    return RunEnd::Stopped;
  };

  std::size_t folder = catalogue.Folders.size();  // none yet
  std::wstring folderLine;
  while (walk.NextFile()) {
    if (walk.FolderIndex() != folder) {
      // Answers "for this folder" end with it; the folders in between had no files to ask
      // about.
      folder = walk.FolderIndex();
      policy.StartFolder();
      folderLine = rootPrefix + win::AnsiToWide(catalogue.Folders[folder]);
    }
    const CatalogueEntry& file = walk.File();
    const std::wstring name = win::AnsiToWide(file.Name);
    const std::wstring target = folderLine + name;
    screen.PumpMessages();
    if (state.StopRequested) return stop();
    screen.RefreshProgress(name, folderLine, static_cast<std::int32_t>(doneBytes));

    if (!IsSafeFileName<wchar_t>(name)) {
      // A name that would put the file elsewhere than in its folder: nothing is looked up
      // or written for it, and its body is passed over.
      screen.ShowMessage(message::kFileCopyProblem, target);
      DiscardEntry(payload);
    } else {
      switch (policy.DecideFile(screen, target, name, file.DosTime, state.StopRequested)) {
        case FileDecision::Write:
          WriteEntry(payload, target);
          break;
        case FileDecision::Skip:
          SkipEntry(payload, target);
          break;
        case FileDecision::Stop:
          break;
      }
    }
    doneBytes += file.Size;
    screen.RefreshProgress(name, folderLine, static_cast<std::int32_t>(doneBytes));
  }
  if (state.StopRequested) return stop();
  return RunEnd::Completed;
}

}  // namespace quillspan
