// A journey through one package too large for the quick suite: `make test-large` packs it
// (tests/large/large_packages.sh) and runs this program once per package and stub, with
//   QUILLSPAN_LARGE_PACKAGE      the package
//   QUILLSPAN_LARGE_REQUIRED     its RequiredBytes, in decimal
//   QUILLSPAN_LARGE_TITLE        its title
//   QUILLSPAN_LARGE_DESTINATION  an existing folder holding the package's last file, which
//                                is empty: its prompt comes when every other body is written
//   QUILLSPAN_LARGE_ROOMY        optional: a missing folder on a drive whose free space lies
//                                past 2 GiB but may be below RequiredBytes
//   QUILLSPAN_LARGE_ROOM         that drive's free bytes
//   QUILLSPAN_LARGE_LAST_FILE    the name of the last file, as the prompt shows it
// The files are compared with their sources by the script, natively: faster than here.
#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>

#include <cstdlib>

#include "journey_support.h"
#include "ui/overwrite_prompt.h"
#include "ui/progress_window.h"
#include "win/locale_format.h"
#include "win/text.h"

namespace quillspan::e2e {
namespace {

// Large bodies take minutes under Wine on a busy machine.
constexpr DWORD kLargePatience = 30 * 60 * 1000;

std::wstring Setting(const char* name) {
  const char* value = std::getenv(name);
  return value ? win::Utf8ToWide(value) : std::wstring();
}

std::int64_t Number(const std::wstring& text) { return _wtoi64(text.c_str()); }

std::wstring Bytes(std::int64_t count) { return win::FormatNumber(static_cast<double>(count), 0); }

// The two counts of the progress window's line, digits only.
std::pair<std::int64_t, std::int64_t> Counts(const std::wstring& line) {
  std::int64_t numbers[2] = {-1, -1};
  int which = -1;
  bool inNumber = false;
  for (wchar_t c : line) {
    const bool digit = c >= L'0' && c <= L'9';
    if (digit && !inNumber && ++which > 1) break;
    inNumber = digit || (inNumber && (c == L'.' || c == L','));
    if (digit) numbers[which] = (numbers[which] < 0 ? 0 : numbers[which] * 10) + (c - L'0');
  }
  return {numbers[0], numbers[1]};
}

class LargeJourney : public Journey {};

TEST_F(LargeJourney, ExtractsWithSixtyFourBitFiguresAndProgress) {
  const std::wstring package = Setting("QUILLSPAN_LARGE_PACKAGE");
  if (package.empty()) GTEST_SKIP() << "run by make test-large, which makes the package";
  const std::int64_t required = Number(Setting("QUILLSPAN_LARGE_REQUIRED"));
  const std::wstring title = Setting("QUILLSPAN_LARGE_TITLE");
  const std::wstring destination = Setting("QUILLSPAN_LARGE_DESTINATION");
  const std::wstring lastFile = Setting("QUILLSPAN_LARGE_LAST_FILE");
  ASSERT_GT(required, 0x7FFFFFFFLL);

  StubRun run(package);
  ASSERT_TRUE(run.Main());
  EXPECT_EQ(
      TextOf(Control(run, MainWindow::kRequiredSpaceLabel)),
      Utf8("Espaço mínimo requerido: ") + win::FormatNumber(required / 1048576.0, 1) + L" MB");

  // The check against the drive, in 64 bits on both sides: a drive with more than 2 GiB
  // free but less than the package warns with the whole figure; one with enough does not.
  if (const std::wstring roomy = Setting("QUILLSPAN_LARGE_ROOMY"); !roomy.empty()) {
    const std::int64_t room = Number(Setting("QUILLSPAN_LARGE_ROOM"));
    ExtractTo(run, roomy);
    if (room < required) {
      ASSERT_TRUE(run.Expect(2, win::FormatNumber(required / 1024.0, 0), IDNO));
    } else {
      // The next question is whether to create the folder: no warning came before it.
      ASSERT_TRUE(run.Expect(12, roomy, IDNO));
    }
    ASSERT_TRUE(WaitForIdle(run));
  }

  ExtractTo(run, destination);
  ASSERT_TRUE(run.Expect(5, destination, IDYES));

  // On the way the counts pass 2 GiB and only grow; the total is the whole figure. The
  // first line that breaks a rule is kept, for one failure rather than one a poll.
  std::int64_t lastDone = 0;
  bool pastTwoGigabytes = false;
  std::wstring firstWrongLine;
  HWND prompt = nullptr;
  ASSERT_TRUE(WaitUntil(
      [&] {
        if ((prompt = run.FindWindowOfClass(L"TfmToAll"))) return true;
        HWND progress = run.FindWindowOfClass(L"TfmZStatus");
        if (!progress) return false;
        const std::wstring line = StoredTextOf(GetDlgItem(progress, ProgressWindow::kCountsLine));
        const auto [done, total] = Counts(line);
        if (total < 0) return false;
        if ((total != required || done < lastDone) && firstWrongLine.empty()) firstWrongLine = line;
        lastDone = done;
        pastTwoGigabytes = pastTwoGigabytes || done > 0x7FFFFFFFLL;
        return false;
      },
      kLargePatience));
  EXPECT_EQ(firstWrongLine, L"") << "after a count of " << lastDone;
  EXPECT_TRUE(pastTwoGigabytes) << "last count seen: " << lastDone;

  // The last file is empty and already there: its prompt comes with every byte counted.
  EXPECT_EQ(TextOf(GetDlgItem(prompt, OverwritePrompt::kNewFileLine)).rfind(lastFile + L"  ", 0),
            0u);
  HWND progress = run.FindWindowOfClass(L"TfmZStatus");
  ASSERT_TRUE(progress);
  EXPECT_EQ(TextOf(GetDlgItem(progress, ProgressWindow::kCountsLine)),
            Bytes(required) + L" bytes processados de " + Bytes(required) + L" bytes a processar");
  EXPECT_EQ(SendMessageW(GetDlgItem(progress, ProgressWindow::kProgressBar), PBM_GETPOS, 0, 0),
            100);
  SendMessageW(GetDlgItem(prompt, OverwritePrompt::kChoiceList), CB_SETCURSEL, 0, 0);
  Click(prompt, OverwritePrompt::kConfirmButton);

  // The end check read the stream to its end: the success message, and the stub ends.
  ASSERT_TRUE(run.Expect(33, title, IDOK));
  EXPECT_TRUE(run.WaitForExit());
}

}  // namespace
}  // namespace quillspan::e2e
