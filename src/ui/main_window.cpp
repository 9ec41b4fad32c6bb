#include "ui/main_window.h"

#include "dirtree/folder_tree.h"
#include "extract/extract_action.h"
#include "extract/package_reading.h"
#include "extract/removal.h"
#include "package/path_text.h"
#include "package/safe_names.h"
#include "ui/message_catalogue.h"
#include "win/controls.h"
#include "win/file_system.h"
#include "win/font.h"
#include "win/locale_format.h"
#include "win/text.h"

namespace quillspan {
namespace {

constexpr int kClientWidth = 412;
constexpr int kClientHeight = 409;
constexpr int kTreeIndent = 19;
// A double, so that dividing a byte count keeps the fraction: 1572864 bytes give 1.5.
constexpr double kMegabyte = 1048576.0;

// What the window says, in each language.
struct MainWindowTexts {
  const wchar_t* caption;
  const wchar_t* extract;
  const wchar_t* cancel;
  const wchar_t* runProgram;
  const wchar_t* folderPrompt;
  const wchar_t* selectionCaption;
  const wchar_t* computer;
  const wchar_t* requiredSpace;  // followed by the megabytes and " MB"
  const wchar_t* freeSpace;      // followed by the megabytes and " MB"
  const wchar_t* titleBefore;    // the package title goes between these two
  const wchar_t* titleAfter;
  const wchar_t* credit;  // the interface's maker and the compression
};

constexpr MainWindowTexts kPortuguese{
    L"Auto-Descompressor - Velmorand",
    L"&Extrair!",
    L"&Cancelar",
    L"E&xecutar o arquivo de instala\u00E7\u00E3o ap\u00F3s a descompress\u00E3o.",
    L"para a seguinte pasta:",
    L"Sele\u00E7\u00E3o (voc\u00EA pode alter\u00E1-la):",
    L"Computador",
    L"Espa\u00E7o m\u00EDnimo requerido: ",
    L"Espa\u00E7o dispon\u00EDvel no HD selecionado: ",
    L"Quero extrair \" ",
    L"\"",
    L"Velmorand - compress\u00E3o ZLib",
};

constexpr MainWindowTexts kEnglish{
    L"Self-Extractor - Velmorand",
    L"&Extract",
    L"&Cancel",
    L"&Run the installation program after extracting.",
    L"to the following folder:",
    L"Selection (you can change it):",
    L"Computer",
    L"Minimum space required: ",
    L"Free space on the selected drive: ",
    L"Extract \"",
    L"\"",
    L"Velmorand - ZLib compression",
};

const MainWindowTexts& TextsIn(win::Language language) {
  return language == win::Language::English ? kEnglish : kPortuguese;
}

}  // namespace

MainWindow::MainWindow(std::wstring exePath, LaunchServices launchServices, win::Language language)
    : Form({.className = L"TfmSelf",
            .caption = TextsIn(language).caption,
            .clientWidth = kClientWidth,
            .clientHeight = kClientHeight,
            .border = win::FormBorder::Single,
            .minimizeBox = true,
            .fontRule = win::FontRule::MainWindow}),
      language_(language),
      launch_(launchServices),
      screen_(*this, language) {
  header_.ExePath = std::move(exePath);
  state_.language = language;
}

// Defined here, where FolderTree is a complete type: the header only declares it, and the
// unique_ptr must be able to delete it.
MainWindow::~MainWindow() = default;

void MainWindow::OnWindowCreated() {
  // Before the font rule; and after the window exists, since the tracking size follows
  // the window's own size only once ScreenWidth is known.
  win::ReadScreenMetrics();
}

void MainWindow::CreateControls() {
  HWND w = Handle();
  const MainWindowTexts& texts = TextsIn(language_);
  // Made in tab order: the buttons, the box, the check box, the tree.
  win::CreatePushButton(w, kExtractButton, {240, 376, 75, 25}, texts.extract, true);
  SetDefaultButton(kExtractButton);
  win::CreatePushButton(w, kCancelButton, {328, 376, 75, 25}, texts.cancel);
  win::CreateEditBox(w, kSelectionEdit, {6, 314, 395, 21});
  win::CreateCheckBox(w, kRunProgramCheck, {6, 342, 347, 17}, texts.runProgram, true);
  const win::Bounds treeDesign{8, 40, 393, 215};
  const win::Bounds tree = win::ScaledBounds(treeDesign, Dpi());
  folderTree_ = std::make_unique<dirtree::FolderTree>(
      w, RECT{tree.left, tree.top, tree.left + tree.width, tree.top + tree.height}, kFolderTree,
      dirtree::SystemDriveServices(), texts.computer);
  RecordDesign(folderTree_->Handle(), treeDesign);
  folderTree_->SetIndent(Scaled(kTreeIndent));
  folderTree_->ChoosesFoldersOnly = true;
  folderTree_->ChoosesOnSinglePress = true;
  folderTree_->OnPathChosen = [this](dirtree::FolderTree&, std::wstring fullPath) {
    OnFolderChosen(fullPath);
  };
  win::CreateFittedLabel(w, kTitleLabel, 8, 4, L"");
  win::CreateFixedLabel(w, kFolderPrompt, {8, 24, 105, 13}, texts.folderPrompt);
  win::CreateFittedLabel(w, kRequiredSpaceLabel, 12, 260, L"");
  win::CreateFittedLabel(w, kFreeSpaceLabel, 12, 278, L"");
  win::CreateFixedLabel(w, kSelectionCaption, {6, 298, 142, 13}, texts.selectionCaption);
  win::CreateTopLineBevel(w, kButtonStrip, {0, kClientHeight - 43, kClientWidth, 43});
  win::CreateFixedLabel(w, kBrandLabel, {8, 374, 215, 13}, texts.credit);

  headerRead_ = ReadPackageHeader(screen_, header_);
  if (header_.ProgramFieldIsNono) ShowWindow(Control(kRunProgramCheck), SW_HIDE);
  // A header that could not be read gives nothing sound to extract.
  if (!headerRead_) EnableWindow(Control(kExtractButton), FALSE);

  ProposeDestination();
  win::SetLabelText(
      Control(kRequiredSpaceLabel),
      texts.requiredSpace + win::FormatNumber(header_.RequiredBytes / kMegabyte, 1) + L" MB");
  ShowFreeSpace(proposed_);
  win::SetLabelText(Control(kTitleLabel),
                    texts.titleBefore + win::AnsiToWide(header_.Title) + texts.titleAfter);
}

void MainWindow::OnDpiChanged() {
  folderTree_->SetIndent(Scaled(kTreeIndent));
  folderTree_->FollowResolution();
}

void MainWindow::ProposeDestination() {
  // The box shows the whole proposal, not what the tree could reach of it: the tree lists
  // no hidden folders, and the temporary folder usually lies under one (AppData), so the
  // tree stops above it, at the user's profile, which is no place to extract into and
  // later remove from. "&Extrair!" creates the proposed folder unasked when it is missing.
  proposed_ = win::TempFolder();
  const std::wstring defaultFolder = win::AnsiToWide(header_.DefaultFolder);
  // The package's default folder is outside input: only a plain relative folder path is
  // put under the temporary folder.
  if (!proposed_.empty() && IsSafeFolderPath<wchar_t>(defaultFolder)) {
    proposed_ = JoinPath(proposed_, defaultFolder);
  }
  // The tree still shows as much of the way there as it lists.
  folderTree_->SelectPath(JoinPath(proposed_, std::wstring()));
  win::SetControlText(Control(kSelectionEdit), proposed_);
}

void MainWindow::ShowFreeSpace(const std::wstring& folder) {
  // Counted in 64 bits: a drive with more than 2 GB free shows its real figure.
  const std::optional<std::int64_t> freeBytes = win::FolderFreeBytes(folder);
  const double megabytes = freeBytes && *freeBytes >= 0 ? *freeBytes / kMegabyte : 0.0;
  win::SetLabelText(Control(kFreeSpaceLabel),
                    TextsIn(language_).freeSpace + win::FormatNumber(megabytes, 1) + L" MB");
}

void MainWindow::OnFolderChosen(const std::wstring& fullPath) {
  win::SetControlText(Control(kSelectionEdit), fullPath);
  ShowFreeSpace(fullPath);
}

// Idle enables the controls, though the extract button also needs a header that was read.
// Extracting disables them and the close command; Waiting gives back just Cancel and close.
void MainWindow::EnterPhase(Phase phase) {
  phase_ = phase;
  const bool idle = phase == Phase::Idle;
  EnableWindow(Control(kExtractButton), idle && headerRead_);
  EnableWindow(Control(kCancelButton), phase != Phase::Extracting);
  EnableWindow(Control(kSelectionEdit), idle);
  EnableWindow(Control(kRunProgramCheck), idle);
  EnableWindow(folderTree_->Handle(), idle);
  EnableMenuItem(GetSystemMenu(Handle(), FALSE), SC_CLOSE,
                 MF_BYCOMMAND | (phase == Phase::Extracting ? MF_GRAYED : MF_ENABLED));
  // The focus may have been on a control that was disabled meanwhile.
  HWND focus = GetFocus();
  // Acts only while this window is active, so that the focus is not pulled away from another one.
  // A null start makes the search return the first usable tab stop.
  if (idle && GetActiveWindow() == Handle() && (!focus || !IsChild(Handle(), focus))) {
    SetFocus(GetNextDlgTabItem(Handle(), nullptr, FALSE));
  }
}

void MainWindow::OnExtractClicked() {
  if (phase_ != Phase::Idle || !headerRead_) return;
  EnterPhase(Phase::Extracting);
  ExtractAction(screen_, header_, state_, [this] { RunPackagedProgramStep(); });
  if (closePending_) {
    DestroyWindow(Handle());
    return;
  }
  // A started program whose end cannot be awaited counts as running from now on: the
  // window offers only closing, with message 34.
  EnterPhase(launch_.WaitLost ? Phase::Waiting : Phase::Idle);
}

void MainWindow::RunPackagedProgramStep() {
  const LaunchRequest request{
      state_.DestinationRoot, win::AnsiToWide(header_.LaunchName),
      SendMessageW(Control(kRunProgramCheck), BM_GETCHECK, 0, 0) == BST_CHECKED,
      header_.WaitForProgram != 0};
  EnterPhase(Phase::Waiting);
  const LaunchOutcome outcome =
      RunPackagedProgram(request, launch_, [this] { return closePending_; });
  EnterPhase(Phase::Extracting);
  switch (outcome.end) {
    case LaunchEnd::EndProgram:
      // Ends without the close protocol: nothing is asked and nothing removed.
      closePending_ = true;
      break;
    case LaunchEnd::NameRefused:
      screen_.ShowMessage(message::kFileProblem, outcome.programPath);
      break;
    case LaunchEnd::StartFailed:
      screen_.ShowMessage(MessageForStartError(outcome.errorCode), outcome.programPath);
      break;
    case LaunchEnd::CloseAfterProgram:
      CloseAfterProgram();
      break;
    case LaunchEnd::WaitLeft:
    case LaunchEnd::WaitLost:
      break;
  }
}

// ProgramFinished is set first, so that CloseAllowed offers the removal instead of warning about a
// wait. closingAfterProgram_ lets this one request past the Extracting guard and is cleared at
// once, so later ones are held back again. If the user cancels, ProgramFinished stays set.
void MainWindow::CloseAfterProgram() {
  launch_.ProgramFinished = true;
  closingAfterProgram_ = true;
  RequestClose();
  closingAfterProgram_ = false;
}

bool MainWindow::CloseAllowed() {
  // A program being awaited, or one whose wait was lost and that may still run.
  if ((launch_.WaitThreadStarted() || launch_.WaitLost) && !launch_.ProgramFinished) {
    return screen_.ShowMessage(message::kConfirmQuitWhileWaiting, {}) == IDYES;
  }
  if (!launch_.ProgramFinished) return true;
  switch (screen_.ShowMessage(message::kOfferRemoval, win::AnsiToWide(header_.Title))) {
    case IDYES:
      UndoExtraction(screen_, state_);
      return true;
    case IDNO:
      return true;
    default:
      return false;  // Cancel: stay open; the next close asks message 35 again
  }
}

void MainWindow::OnCloseRequest() { RequestClose(); }

void MainWindow::RequestClose() {
  // The extraction itself cannot be closed under: its catalogue, package file and progress
  // window are in use. The wait for the program can (message 34).
  if (phase_ == Phase::Extracting && !closingAfterProgram_) return;
  if (!CloseAllowed()) return;
  CloseNow();
}

void MainWindow::CloseNow() {
  if (state_.ActionInProgress) {
    closePending_ = true;  // OnExtractClicked destroys the window when the action returns
    return;
  }
  DestroyWindow(Handle());
}

void MainWindow::OnCancelClicked() { RequestClose(); }

void MainWindow::OnDestroyed() {
  // A wait that still runs ends; nothing waits for its thread.
  launch_.SignalAbort();
  PostQuitMessage(0);
}

// kCancelButton equals IDCANCEL and BN_CLICKED is 0, so an Esc that dialog key handling turns into
// an IDCANCEL command takes the button's path.
bool MainWindow::OnCommand(int id, int code, HWND) {
  if (code != BN_CLICKED) return false;
  switch (id) {
    case kExtractButton:
      OnExtractClicked();
      return true;
    case kCancelButton:
      OnCancelClicked();
      return true;
  }
  return false;
}

LRESULT MainWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_NOTIFY: {
      LRESULT result = 0;
      if (folderTree_ && folderTree_->HandleNotify(reinterpret_cast<NMHDR*>(lParam), result)) {
        return result;
      }
      break;
    }
    case WM_GETMINMAXINFO: {
      const LRESULT result = Form::HandleMessage(message, wParam, lParam);
      // Fixed size once the screen is known: not while the window is first created, nor
      // while it gives itself its size at a new resolution.
      if (win::ScreenWidth > 0 && !SizingToDesign()) {
        RECT r;
        GetWindowRect(Handle(), &r);
        auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
        info->ptMinTrackSize = info->ptMaxTrackSize = POINT{r.right - r.left, r.bottom - r.top};
      }
      return result;
    }
    case WM_INITMENUPOPUP: {
      const LRESULT result = Form::HandleMessage(message, wParam, lParam);
      if (HIWORD(lParam)) {  // the system menu
        auto menu = reinterpret_cast<HMENU>(wParam);
        EnableMenuItem(menu, SC_MOVE, MF_BYCOMMAND | MF_GRAYED);
        EnableMenuItem(menu, SC_SIZE, MF_BYCOMMAND | MF_GRAYED);
        if (phase_ == Phase::Extracting) EnableMenuItem(menu, SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
      }
      return result;
    }
    case WM_SYSCOMMAND:
      // The task bar shows the application's window: minimizing goes through it.
      if ((wParam & 0xFFF0) == SC_MINIMIZE && GetWindow(Handle(), GW_OWNER)) {
        ShowWindow(GetWindow(Handle(), GW_OWNER), SW_MINIMIZE);
        return 0;
      }
      break;
    case WM_DESTROY:
      OnDestroyed();
      return 0;
  }
  return Form::HandleMessage(message, wParam, lParam);
}

}  // namespace quillspan
