// A package packed with the publisher's icon and version: Windows' own readers (the
// version library, the icon loader) find them, and the rewritten stub still runs and
// extracts.
#include <windows.h>

#include "journey_support.h"
#include "win/text.h"

namespace quillspan::e2e {
namespace {

// A 32 x 32 icon of 32-bit colour as a bitmap (BITMAPINFOHEADER, colour rows bottom up,
// then the AND mask): a green square with a white diagonal, easy to tell apart from ours.
std::string BitmapImage() {
  constexpr int kSize = 32;
  BITMAPINFOHEADER header{};
  header.biSize = sizeof header;
  header.biWidth = kSize;
  header.biHeight = 2 * kSize;
  header.biPlanes = 1;
  header.biBitCount = 32;
  std::string image(reinterpret_cast<const char*>(&header), sizeof header);
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      const bool line = x == y || x == y + 1;
      const unsigned char pixel[4] = {static_cast<unsigned char>(line ? 255 : 40),
                                      static_cast<unsigned char>(line ? 255 : 160),
                                      static_cast<unsigned char>(line ? 255 : 40), 255};
      image.append(reinterpret_cast<const char*>(pixel), 4);
    }
  }
  image.append(kSize * kSize / 8, '\0');  // the AND mask: every pixel shows
  return image;
}

std::string IconFile(const std::string& image) {
  std::string file("\0\0\1\0\1\0", 6);
  const unsigned char entry[16] = {32, 32, 0, 0, 1, 0, 32, 0};
  file.append(reinterpret_cast<const char*>(entry), 8);
  const DWORD size = static_cast<DWORD>(image.size()), offset = 22;
  file.append(reinterpret_cast<const char*>(&size), 4);
  file.append(reinterpret_cast<const char*>(&offset), 4);
  return file + image;
}

std::wstring VersionText(const std::vector<char>& block, const wchar_t* key) {
  void* value = nullptr;
  UINT length = 0;
  const std::wstring path = std::wstring(L"\\StringFileInfo\\000004b0\\") + key;
  if (!VerQueryValueW(block.data(), path.c_str(), &value, &length)) return L"(none)";
  return static_cast<const wchar_t*>(value);
}

class PublisherResourcesJourney : public Journey {};

TEST_F(PublisherResourcesJourney, WindowsReadsTheirIconAndVersionAndThePackageStillRuns) {
  const std::string image = BitmapImage();
  const std::wstring icon = temp / L"marca.ico";
  test::WriteFileBytes(icon, IconFile(image));
  PackOptions options;
  options.title = L"Pacote com marca";
  options.icon = icon;
  options.productName = L"Ferramenta \u00C1gil";
  options.productVersion = L"2.5.1";
  options.company = L"Companhia Exemplo";
  const std::vector<TreeFile> files = {{L"leia-me.txt", "Leia-me\r\n"}};
  const std::wstring package = PackTree(files, options);

  const DWORD size = GetFileVersionInfoSizeW(package.c_str(), nullptr);
  ASSERT_GT(size, 0u);
  std::vector<char> block(size);
  ASSERT_TRUE(GetFileVersionInfoW(package.c_str(), 0, size, block.data()));
  EXPECT_EQ(VersionText(block, L"ProductName"), L"Ferramenta \u00C1gil");
  EXPECT_EQ(VersionText(block, L"FileDescription"), L"Ferramenta \u00C1gil");
  EXPECT_EQ(VersionText(block, L"CompanyName"), L"Companhia Exemplo");
  EXPECT_EQ(VersionText(block, L"ProductVersion"), L"2.5.1");
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT fixedLength = 0;
  ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &fixedLength));
  EXPECT_EQ(fixed->dwFileVersionMS, (2u << 16) | 5u);
  EXPECT_EQ(fixed->dwFileVersionLS, 1u << 16);

  {
    // The icon the shell would show: the first group, the image it picks for 32 pixels.
    HMODULE module = LoadLibraryExW(package.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_TRUE(module) << GetLastError();
    HRSRC group = FindResourceW(module, MAKEINTRESOURCEW(1), RT_GROUP_ICON);
    ASSERT_TRUE(group);
    auto* directory = static_cast<BYTE*>(LockResource(LoadResource(module, group)));
    const int number = LookupIconIdFromDirectoryEx(directory, TRUE, 32, 32, LR_DEFAULTCOLOR);
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(number), RT_ICON);
    ASSERT_TRUE(found);
    auto* bytes = static_cast<BYTE*>(LockResource(LoadResource(module, found)));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), SizeofResource(module, found)), image);
    HICON loaded = CreateIconFromResourceEx(bytes, SizeofResource(module, found), TRUE, 0x00030000,
                                            32, 32, LR_DEFAULTCOLOR);
    EXPECT_TRUE(loaded);
    if (loaded) DestroyIcon(loaded);
    FreeLibrary(module);
  }

  StubRun run(package);
  HWND main = run.Main();
  ASSERT_TRUE(main);
  // The stub found its package behind the rewritten image.
  EXPECT_EQ(TextOf(Control(run, MainWindow::kTitleLabel)),
            L"Quero extrair \" " + options.title + L"\"");
  Shot(main, L"publisher_icon_main_window");
  const std::wstring destination = temp / L"destino";
  ExtractTo(run, destination);
  ASSERT_TRUE(run.Expect(12, destination, IDYES));
  ASSERT_TRUE(run.Expect(33, options.title, IDOK));
  EXPECT_TRUE(run.WaitForExit());
  ExpectContent(destination + L"\\leia-me.txt", "Leia-me\r\n");
}

}  // namespace
}  // namespace quillspan::e2e
