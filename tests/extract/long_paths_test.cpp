// A package under a deep destination: the destination levels, the catalogue's folders and
// the files, their times and their removal, all past MAX_PATH.
#include <gtest/gtest.h>

#include "extract/extract_action.h"
#include "extract/removal.h"
#include "extract/run_state.h"
#include "scripted_screen.h"
#include "test_folder.h"
#include "test_package.h"
#include "win/file_system.h"

namespace quillspan {
namespace {

using test::ShownMessage;

// A level name of length characters, different for each seed.
std::string LevelName(std::size_t length, char seed) {
  std::string name = "n\xEDvel ";
  while (name.size() < length) name += static_cast<char>('a' + (seed + name.size()) % 26);
  return name;
}

std::wstring Wide(const std::string& ansi) {
  // The test's names hold only ASCII and code page 1252's \xED (í).
  std::wstring wide;
  for (char c : ansi) wide += static_cast<wchar_t>(static_cast<unsigned char>(c));
  return wide;
}

TEST(LongPaths, ADeepPackageExtractsWithItsTimesAndIsRemovedAgain) {
  test::TestFolder base;
  // Destination: past the 248 characters at which an ordinary CreateDirectoryW stops.
  std::wstring destination = base / L"destino";
  std::int32_t levels = 1;
  for (char seed = 'a'; destination.size() < 260; ++seed, ++levels) {
    destination += L"\\" + Wide(LevelName(70, seed));
  }
  const std::string outer = LevelName(120, 'x');
  const std::string folder = outer + "\\" + LevelName(100, 'y') + "\\";
  const std::string file = LevelName(90, 'z') + ".txt";
  const std::wstring target = destination + L"\\" + Wide(folder) + Wide(file);
  ASSERT_GT(destination.size() + folder.size() + file.size(), 300u);

  test::TestPackage package;
  package.File("raiz.txt", "na raiz", test::kAge)
      .Folder(outer)  // as the packer writes them: every level has its record
      .Folder(folder)
      .File(file, "no fundo", test::kAge + 2);
  test::ScriptedScreen screen;
  screen.destinationText = destination;
  RunState state;
  const PackageHeader header = package.WriteTo(base / L"pacote.exe");
  ExtractAction(screen, header, state, {});

  EXPECT_EQ(screen.messages,
            (std::vector<ShownMessage>{{12, destination}, {33, L"Pacote de Teste"}}));
  EXPECT_EQ(state.CreatedLevels.size(), std::size_t(levels));
  const auto read = [](const std::wstring& path) {
    return test::ReadFileBytes(win::ExtendedLengthPath(path));
  };
  EXPECT_EQ(read(destination + L"\\raiz.txt"), "na raiz");
  EXPECT_EQ(read(target), "no fundo");
  EXPECT_EQ(win::LastWriteDosTime(destination + L"\\raiz.txt"), test::kAge);
  EXPECT_EQ(win::LastWriteDosTime(target), test::kAge + 2);

  EXPECT_EQ(UndoExtraction(screen, state), std::vector<std::wstring>{});
  EXPECT_FALSE(win::LookUpEntry(base / L"destino", win::HiddenEntries::Found));
}

}  // namespace
}  // namespace quillspan
