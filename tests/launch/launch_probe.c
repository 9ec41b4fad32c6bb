/* A program for the launch tests: writes its command line and current folder to the file
   named by the environment variable QUILLSPAN_PROBE_OUT (probe-out.txt in its current
   folder without it), then waits for the event named by QUILLSPAN_PROBE_HOLD, if that
   variable is set and the event exists. Each test program names its own event, so tests
   running side by side do not release each other's probes. */
#include <windows.h>

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE previous, PWSTR commandLine, int show) {
  (void)instance;
  (void)previous;
  (void)commandLine;
  (void)show;
  wchar_t folder[MAX_PATH];
  DWORD folderLength = GetCurrentDirectoryW(MAX_PATH, folder);
  const wchar_t* line = GetCommandLineW();
  wchar_t report[MAX_PATH] = L"probe-out.txt";
  GetEnvironmentVariableW(L"QUILLSPAN_PROBE_OUT", report, MAX_PATH);
  HANDLE out = CreateFileW(report, GENERIC_WRITE, FILE_SHARE_READ, NULL, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, NULL);
  if (out != INVALID_HANDLE_VALUE) {
    DWORD written;
    WriteFile(out, line, (DWORD)(lstrlenW(line) * sizeof(wchar_t)), &written, NULL);
    WriteFile(out, L"\n", sizeof(wchar_t), &written, NULL);
    WriteFile(out, folder, folderLength * sizeof(wchar_t), &written, NULL);
    CloseHandle(out);
  }
  wchar_t hold[MAX_PATH];
  HANDLE release = NULL;
  if (GetEnvironmentVariableW(L"QUILLSPAN_PROBE_HOLD", hold, MAX_PATH)) {
    release = OpenEventW(SYNCHRONIZE, FALSE, hold);
  }
  if (release) {
    WaitForSingleObject(release, 60000);
    CloseHandle(release);
  }
  return 0;
}
