#include "extract/extraction_run.h"

#include "extract/catalogue_folders.h"
#include "extract/message_numbers.h"
#include "extract/overwrite_policy.h"
#include "extract/package_file.h"
#include "extract/payload_entries.h"
#include "extract/run_state.h"
#include "extract/screen.h"
#include "launch/removal.h"
#include "package/path_text.h"
#include "package/safe_names.h"
#include "win/text.h"

namespace quillspan {
namespace {

constexpr wchar_t kProgressCaption[] = L"Andamento da Descompressão";

// The progress window of one run, closed on every path.
class ProgressWindow {
 public:
  ProgressWindow(Screen& screen, std::int32_t totalBytes, bool& stopRequested) : screen_(screen) {
    screen_.OpenProgress(kProgressCaption, totalBytes, stopRequested);
  }
  ~ProgressWindow() { screen_.CloseProgress(); }
  ProgressWindow(const ProgressWindow&) = delete;
  ProgressWindow& operator=(const ProgressWindow&) = delete;

 private:
  Screen& screen_;
};

}  // namespace

RunEnd RunExtraction(Screen& screen, const PackageHeader& header, RunState& state) {
  // Declared in this order so they are released decompressor first, then the progress
  // window, then the package file.
  PackageFile package(header.ExePath);
  if (!ReadCatalogue(package, header, state, screen)) return RunEnd::FolderFailed;
  ProgressWindow progress(screen, header.RequiredBytes, state.StopRequested);
  LimitedSource payloadBytes(package, header.TrailerStart);
  TDecompressionStream stream(payloadBytes);
  stream.OnProgress = [&screen] { screen.ProgressTick(); };

  const Payload payload{stream, screen, state.StopRequested};
  const Catalogue& catalogue = state.catalogue;
  const std::wstring rootPrefix = JoinPath<wchar_t>(state.ExtractRoot, {});
  OverwritePolicy policy;
  std::int64_t doneBytes = 0;
  auto stop = [&] {
    screen.SetCursor(CursorKind::Default);
    RemoveExtracted(screen, state);
    return RunEnd::Stopped;
  };

  for (std::size_t i = 0; i < catalogue.FolderList.size(); ++i) {
    policy.StartFolder();
    const std::wstring folderLine = rootPrefix + win::AnsiToWide(catalogue.FolderList[i]);
    const TZDataList& files = catalogue.FileLists[i];
    for (std::size_t j = 0; j < files.Count(); ++j) {
      const TZData& file = files[j];
      const std::wstring name = win::AnsiToWide(file.Name);
      const std::wstring target = folderLine + name;
      screen.PumpMessages();
      if (state.StopRequested) return stop();
      screen.RefreshProgress(name, folderLine, static_cast<std::int32_t>(doneBytes));

      if (!IsSafeFileName<wchar_t>(name)) {
        // A name that would put the file elsewhere than in its folder: nothing is looked
        // up or written for it, and its body is passed over.
        screen.ShowMessage(message::kFileCopyProblem, target);
        DiscardEntry(payload, file);
      } else {
        switch (policy.DecideFile(screen, target, name, file.Age, state.StopRequested)) {
          case FileDecision::Write:
            WriteEntry(payload, file, target);
            break;
          case FileDecision::Skip:
            SkipEntry(payload, file, target);
            break;
          case FileDecision::Stop:
            break;
        }
      }
      doneBytes += file.Size;
      screen.RefreshProgress(name, folderLine, static_cast<std::int32_t>(doneBytes));
    }
  }
  if (state.StopRequested) return stop();
  return RunEnd::Completed;
}

}  // namespace quillspan
