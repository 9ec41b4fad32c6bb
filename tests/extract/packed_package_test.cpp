// A package made by the packer's own pack command, extracted by the stub's engine.
#include <gtest/gtest.h>

#include <filesystem>

#include "extract/extract_action.h"
#include "extract/package_reading.h"
#include "extract/run_state.h"
#include "packer/commands/commands.h"
#include "scripted_screen.h"
#include "test_folder.h"
#include "test_package.h"
#include "win/file_system.h"
#include "win/handle.h"
#include "win/text.h"

namespace quillspan {
namespace {

using test::ScriptedScreen;
using test::ShownMessage;
using test::TestFolder;

// Opens the file with no sharing and closes it on return, so the packer can read it afterwards. A
// failed ASSERT_TRUE leaves only this helper: the test is marked failed but goes on with its next
// line.
void SetTime(const std::wstring& path, std::int32_t dosTime) {
  win::UniqueFile file(
      CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(file && win::SetLastWriteFromDosTime(file.get(), dosTime));
}

// Every entry below root, relative; folders end in '\'.
TEST(PackedPackage, ExtractsWhatThePackerPackedByteForByte) {
  TestFolder base;
  const std::wstring source = base / L"fonte";
  const struct {
    const wchar_t* path;
    std::string body;
    // A DOS time, which counts in two-second steps, so the value read back after extraction can be
    // compared exactly.
    std::int32_t time;
  } files[] = {
      {L"leia-me.txt", "Leia-me\r\n", 0x586568E4},
      {L"programa.exe", test::NoiseBytes(150000, 21), 0x279FBF7D},
      {L"sub\\dados.bin", test::NoiseBytes(70000, 22), 0x50E17A3C},
      {L"sub\\vazio.txt", "", 0x00210000},
      {L"sub\\mais fundo\\a\u00e7\u00e3o.txt", std::string(10000, 'a'), 0x586568E4},
  };
  test::MakeFolder(source);
  test::MakeFolder(source + L"\\sub");
  test::MakeFolder(source + L"\\sub\\mais fundo");
  // Holds no file, so the loop over files at the end cannot notice it missing; that is left to the
  // comparison of the two listings.
  test::MakeFolder(source + L"\\vazia");
  for (const auto& f : files) {
    test::WriteFileBytes(source + L"\\" + f.path, f.body);
    // Set after the body is written, since writing would move the last write time to the present.
    SetTime(source + L"\\" + f.path, f.time);
  }

  packer::PackOptions options;
  options.input = win::WideToUtf8(source);
  options.output = win::WideToUtf8(base / L"pacote.exe");
  options.title = "Pacote \u00daltimo";
  options.run = "programa.exe";
  ASSERT_EQ(packer::RunPack(options), 0);

  ScriptedScreen screen;
  PackageHeader header;
  // Only the path is given; LaunchName, checked below, comes from reading the package.
  header.ExePath = base / L"pacote.exe";
  ASSERT_TRUE(ReadPackageHeader(screen, header));
  EXPECT_EQ(header.LaunchName, "programa.exe");

  const std::wstring destination = base / L"destino";
  screen.destinationText = destination;
  RunState state;
  int launches = 0;
  ExtractAction(screen, header, state, [&] { ++launches; });

  // Message 12 names the destination, which does not exist before the run; 33 carries the title
  // given to the packer as UTF-8, here back as wide text.
  EXPECT_EQ(screen.messages,
            (std::vector<ShownMessage>{{12, destination}, {33, L"Pacote \u00daltimo"}}));
  EXPECT_EQ(launches, 1);
  EXPECT_EQ(test::TreeListing(destination), test::TreeListing(source));
  for (const auto& f : files) {
    SCOPED_TRACE(win::WideToUtf8(f.path));
    EXPECT_EQ(test::ReadFileBytes(destination + L"\\" + f.path), f.body);
    EXPECT_EQ(win::LastWriteDosTime(destination + L"\\" + f.path), f.time);
  }
}

}  // namespace
}  // namespace quillspan
