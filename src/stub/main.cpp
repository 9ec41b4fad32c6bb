// The stub: a package carried behind this program's own image. One main window, and the
// message loop until it has closed.
#include <windows.h>

#include <string>

#include "ui/application_window.h"
#include "ui/main_window.h"
#include "ui/stub_language.h"
#include "win/file_system.h"
#include "win/library_search.h"
#include "win/message_pump.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  // Before anything can load a library by name.
  quillspan::win::RestrictLibrarySearch();
  try {
    quillspan::ApplicationWindow application(L"Quillspan - Velmorand");
    // The package is read from this very file, wherever it lies.
    quillspan::MainWindow main(
        quillspan::win::ExtendedLengthPath(quillspan::win::RunningProgramPath()),
        quillspan::SystemLaunchServices(), quillspan::PackageLanguage());
    main.Create(application.Handle());
    application.SetMainWindow(main.Handle());
    main.Show();
    return quillspan::win::RunMessageLoop();
  } catch (...) {
    // Only the creation of the windows can end up here; there is no window to report on.
    return 1;
  }
}
