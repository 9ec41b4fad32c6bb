/* A library that a test leaves beside its program, as an attacker would in a downloads
   folder. It does nothing; whether it loads is what counts. */
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  (void)instance;
  (void)reason;
  (void)reserved;
  return TRUE;
}
