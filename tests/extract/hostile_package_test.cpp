// Hostile packages meet the stub's engine: offsets that do not fit the file are refused
// when the header is read (message 6), impossible sizes when a run reads the catalogue
// (message 14), and names Windows would take for a device are never created (13, 15).
#include <gtest/gtest.h>

#include <functional>

#include "extract/extract_action.h"
#include "extract/package_reading.h"
#include "extract/run_state.h"
#include "package/package_writer.h"
#include "scripted_screen.h"
#include "test_folder.h"
#include "test_package.h"

namespace quillspan {
namespace {

using test::ScriptedScreen;
using test::ShownMessage;
using test::TestFolder;
using test::TestPackage;

void PutInt32(std::string& bytes, std::size_t at, std::int32_t value) {
  std::string encoded;
  AppendInt32(encoded, value);
  bytes.replace(at, 4, encoded);
}

TEST(HostilePackage, OffsetsOutsideTheFileGiveMessageSix) {
  TestPackage package;
  package.File("a.txt", "conteúdo");
  const std::string good = package.Bytes();
  std::size_t headerOffset = 0;  // from the trailer
  for (int i = 3; i >= 0; --i) {
    headerOffset = (headerOffset << 8) | static_cast<unsigned char>(good[good.size() - 4 + i]);
  }
  struct Row {
    const char* what;
    std::function<void(std::string&)> spoil;
  };
  const Row rows[] = {
      {"header offset 0", [](std::string& b) { PutInt32(b, b.size() - 4, 0); }},
      {"trailer pointing past the end",
       [](std::string& b) { PutInt32(b, b.size() - 4, static_cast<std::int32_t>(b.size())); }},
      {"data start past the end",
       [&](std::string& b) { PutInt32(b, headerOffset, static_cast<std::int32_t>(b.size() + 9)); }},
      {"data start inside the header",
       [&](std::string& b) { PutInt32(b, headerOffset, static_cast<std::int32_t>(headerOffset)); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    TestFolder base;
    std::string bytes = good;
    row.spoil(bytes);
    const std::wstring path = base / L"pacote.exe";
    test::WriteFileBytes(path, bytes);
    ScriptedScreen screen;
    PackageHeader header;
    header.ExePath = path;
    EXPECT_FALSE(ReadPackageHeader(screen, header));
    EXPECT_EQ(screen.messages, (std::vector<ShownMessage>{{6, path}}));
  }
}

TEST(HostilePackage, NegativeSizeEndsTheRunWithMessage14) {
  TestFolder base;
  TestPackage package;
  package.Folder("a").Folder("b").File("a.txt", "a").Record("b.txt", -1);
  ScriptedScreen screen;
  screen.destinationText = base / L"destino";
  RunState state;
  int launches = 0;
  ExtractAction(screen, package.WriteTo(base / L"pacote.exe"), state, [&] { ++launches; });
  EXPECT_EQ(screen.messages, (std::vector<ShownMessage>{{12, base / L"destino"}, {14, L""}}));
  // Nothing the run made stays: neither the catalogue's folders nor the destination.
  EXPECT_FALSE(test::Exists(base / L"destino"));
  EXPECT_EQ(launches, 0);
}

TEST(HostilePackage, DeviceNamesAreNeverCreated) {
  TestFolder base;
  const std::wstring root = base / L"destino";
  TestPackage files;
  files.File("CON .txt", "x").File("com\xB9", "x").File("bom.txt", "bom");
  ScriptedScreen screen;
  screen.destinationText = root;
  RunState state;
  ExtractAction(screen, files.WriteTo(base / L"arquivos.exe"), state, {});
  EXPECT_EQ(screen.messages,
            (std::vector<ShownMessage>{
                {12, root}, {15, root + L"\\CON .txt"}, {15, root + L"\\com\u00B9"}, {14, L""}}));
  EXPECT_EQ(test::ReadFileBytes(root + L"\\bom.txt"), "bom");

  TestPackage folder;
  folder.Folder("sub").Folder("sub\\LPT1").File("x.txt", "x");
  screen = ScriptedScreen();
  screen.destinationText = base / L"outro";
  state = RunState();
  ExtractAction(screen, folder.WriteTo(base / L"pasta.exe"), state, {});
  EXPECT_EQ(screen.messages,
            (std::vector<ShownMessage>{{12, base / L"outro"}, {13, base / L"outro\\sub\\LPT1"}}));
}

// Sizes that add up past what a signed 32-bit RequiredBytes can say are refused with the
// catalogue, and a stream holding more than the catalogue lists is caught at its end: both
// end the run with message 14, start nothing and leave nothing of the run behind.
TEST(HostilePackage, SizesPastTwoGigabytesAndDataPastTheCatalogueEndTheRunWithMessage14) {
  struct Row {
    const char* what;
    std::function<void(TestPackage&)> make;
  };
  const Row rows[] = {
      {"sizes adding up past 2 GiB",
       [](TestPackage& p) { p.Record("a", 0x40000000).Record("b", 0x40000000); }},
      {"more data than the catalogue lists",
       [](TestPackage& p) { p.Record("a.txt", 3).Body("abcdef"); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    TestFolder base;
    TestPackage package;
    row.make(package);
    ScriptedScreen screen;
    screen.destinationText = base / L"destino";
    RunState state;
    int launches = 0;
    ExtractAction(screen, package.WriteTo(base / L"pacote.exe"), state, [&] { ++launches; });
    EXPECT_EQ(screen.messages, (std::vector<ShownMessage>{{12, base / L"destino"}, {14, L""}}));
    EXPECT_EQ(launches, 0);
    // The destination the user agreed to create may stay, empty; nothing of the package does.
    EXPECT_FALSE(test::Exists(base / L"destino\\a.txt"));
    EXPECT_FALSE(test::Exists(base / L"destino\\a"));
  }
}

}  // namespace
}  // namespace quillspan
