/* The sample's setup program: tells where it was started from and ends when the user
   presses OK. The package waits for it, then offers to remove what it extracted. */
#include <windows.h>

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE previous, PWSTR commandLine, int show) {
  (void)instance;
  (void)previous;
  (void)commandLine;
  (void)show;
  wchar_t folder[MAX_PATH];
  wchar_t text[MAX_PATH + 256];
  if (!GetCurrentDirectoryW(MAX_PATH, folder)) folder[0] = L'\0';
  wsprintfW(text,
            L"Este \u00E9 o instalador de exemplo do Quillspan, iniciado na pasta\n\n%s\n\n"
            L"Nada foi instalado. Pressione OK para terminar; o extrator ent\u00E3o oferece "
            L"apagar os arquivos que descomprimiu.",
            folder);
  MessageBoxW(NULL, text, L"Instalador de exemplo", MB_OK | MB_ICONINFORMATION);
  return 0;
}
