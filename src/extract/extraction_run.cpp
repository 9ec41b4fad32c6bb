#include "extract/extraction_run.h"

#include <memory>

#include "extract/catalogue_folders.h"
#include "extract/kept_files.h"
#include "extract/message_numbers.h"
#include "extract/overwrite_policy.h"
#include "extract/package_file.h"
#include "extract/payload_entries.h"
#include "extract/removal.h"
#include "extract/run_state.h"
#include "extract/screen.h"
#include "extract/side_file_set.h"
#include "package/format.h"
#include "package/path_text.h"
#include "package/safe_names.h"
#include "win/text.h"

namespace quillspan {
namespace {

const wchar_t* ProgressCaption(win::Language language) {
  return win::InLanguage(language, L"Andamento da Descompressão", L"Extraction progress");
}

// The progress window of one run, closed on every path.
class ProgressScope {
 public:
  ProgressScope(Screen& screen, win::Language language, std::int64_t totalBytes,
                bool& stopRequested)
      : screen_(screen) {
    screen_.OpenProgress(ProgressCaption(language), totalBytes, stopRequested);
  }
  ~ProgressScope() { screen_.CloseProgress(); }
  ProgressScope(const ProgressScope&) = delete;
  ProgressScope& operator=(const ProgressScope&) = delete;

 private:
  Screen& screen_;
};

}  // namespace

RunEnd RunExtraction(Screen& screen, const PackageHeader& header, RunState& state) {
  // What an earlier run wrote is not this run's to undo.
  state.writes.Clear();
  // Declared in this order so they are released walk (and its decompressor) first, then
  // the progress window, then the package file.
  PackageFile package(header.ExePath);
  // A run that ends while it makes the catalogue's folders takes back the folders it made,
  // as any stopped run does.
  bool foldersMade = false;
  try {
    foldersMade = ReadCatalogue(package, header, state, screen);
  } catch (...) {
    screen.ShowMessage(message::kCopyProblem, {});
    UndoExtraction(screen, state);
    return RunEnd::Abandoned;
  }
  if (!foldersMade) {
    UndoExtraction(screen, state);
    return RunEnd::FolderFailed;
  }
  // A package made in parts reads on in its side files, each checked whole before the first
  // byte of the payload is used; one that is missing or altered ends the run as a damaged
  // payload does, named.
  std::unique_ptr<SideFileSet> sideFiles;
  if (HasSideFiles(header.FormatVersion)) {
    try {
      sideFiles = std::make_unique<SideFileSet>(package, header, [&screen] { screen.PumpMessages(); });
    } catch (const SideFileError& e) {
      screen.ShowMessage(message::kSideFileProblem, SideFileName(header.ExePath, e.Number()));
      UndoExtraction(screen, state);
      return RunEnd::Abandoned;
    } catch (...) {
      screen.ShowMessage(message::kCopyProblem, {});
      UndoExtraction(screen, state);
      return RunEnd::Abandoned;
    }
  }
  ProgressScope progress(screen, state.language, header.RequiredBytes, state.StopRequested);
  // The payload follows the catalogue's last record and ends where the trailer begins (or,
  // with side files, at the end of the last one).
  LimitedSource limitedBytes(package, header.TrailerStart);
  std::unique_ptr<SpannedSource> spannedBytes;
  if (sideFiles) {
    spannedBytes = std::make_unique<SpannedSource>(
        package, sideFiles->Table(),
        [&sideFiles](std::size_t number) -> ByteSource& { return sideFiles->File(number); });
  }
  ByteSource& payloadBytes = spannedBytes ? *spannedBytes : static_cast<ByteSource&>(limitedBytes);
  PayloadWalk walk(payloadBytes, state.catalogue);
  walk.SetInputRefillHandler([&screen] { screen.RefreshAndPump(); });

  const Catalogue& catalogue = state.catalogue;
  const std::wstring rootPrefix = JoinPath<wchar_t>(state.DestinationRoot, {});
  FolderLinkGuard links(rootPrefix.size());
  RunPayload payload{walk, screen, state.StopRequested, links, state.writes};
  OverwritePolicy policy;
  std::int64_t doneBytes = 0;
  bool anyFileFailed = false;
  auto stop = [&] {
    links.Release();
    screen.SetCursor(CursorKind::Default);
    UndoExtraction(screen, state);
    return RunEnd::Stopped;
  };
  // A damaged payload or a full disk: every later file would fail the same way, and what
  // was written cannot be trusted to be the package. Told once, then undone.
  auto abandon = [&] {
    screen.ShowMessage(message::kCopyProblem, {});
    stop();
    return RunEnd::Abandoned;
  };
  // Whatever else goes wrong on the way is a run that cannot finish: it is undone too,
  // so that no file the run replaced stays aside.
  try {
    std::size_t folder = catalogue.Folders.size();  // none yet
    std::wstring folderLine;
    bool folderMadeByRun = false;
    for (std::size_t place = 0; walk.NextFile(); ++place) {
      payload.place = place;
      if (walk.FolderIndex() != folder) {
        // Answers "for this folder" end with it; the folders in between had no files to ask
        // about.
        folder = walk.FolderIndex();
        folderMadeByRun = state.writes.IsFolderCreated(folder);
        policy.StartFolder();
        // Its separator is put on the decoded text: in a double-byte code page the stored
        // text may end in a second byte 0x5C that only looked like one.
        folderLine = JoinPath<wchar_t>(rootPrefix + win::AnsiToWide(catalogue.Folders[folder]), {});
      }
      const CatalogueEntry& file = walk.File();
      const std::wstring name = win::AnsiToWide(file.Name);
      const std::wstring target = folderLine + name;
      screen.PumpMessages();
      if (state.StopRequested) return stop();
      screen.RefreshProgress(name, folderLine, doneBytes);

      EntryOutcome outcome = EntryOutcome::NotWritten;
      if (!IsSafeFileName<wchar_t>(name)) {
        // A name that would put the file elsewhere than in its folder: nothing is looked up
        // or written for it, and its body is passed over.
        screen.ShowMessage(message::kFileCopyProblem, target);
        anyFileFailed = true;
        outcome = DiscardEntry(payload);
      } else {
        // In a folder this run made, no file is in the way and the decision would be to
        // write: the write itself finds out when something is there after all (a name given
        // twice, another program), and only then is the decision asked. Under Wine each look
        // at a missing name scans its folder.
        if (folderMadeByRun) outcome = WriteEntry(payload, target, /*expectAbsent=*/true);
        if (!folderMadeByRun || outcome == EntryOutcome::InTheWay) {
          outcome = EntryOutcome::NotWritten;
          switch (policy.DecideFile(screen, target, name, file.DosTime, state.StopRequested)) {
            case FileDecision::Write:
              outcome = WriteEntry(payload, target);
              break;
            case FileDecision::Skip:
              outcome = SkipEntry(payload, target);
              break;
            case FileDecision::Stop:
              break;
          }
        }
      }
      switch (outcome) {
        case EntryOutcome::Written:  // recorded by WriteEntry, with the file's identity
        case EntryOutcome::NotWritten:
        case EntryOutcome::InTheWay:  // decided above; never left here
          break;
        case EntryOutcome::Failed:
          anyFileFailed = true;
          break;
        case EntryOutcome::RunEnds:
          return abandon();
      }
      doneBytes += file.Size;
      screen.RefreshProgress(name, folderLine, doneBytes);
    }
    if (state.StopRequested) return stop();
    // The check value follows the last body: only reading on to the stream's end shows that
    // the bytes written were the package's (a wrong one is abandoned below). What lies
    // after the stream is not its business.
    walk.CheckEnd();
    if (state.StopRequested) return stop();
  } catch (...) {
    return abandon();
  }
  // The run is over and its files stay: the files they replaced are no longer needed.
  DiscardKeptFiles(state.writes);
  return anyFileFailed ? RunEnd::FilesFailed : RunEnd::Completed;
}

}  // namespace quillspan
