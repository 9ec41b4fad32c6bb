// A package with a real Authenticode signature (made by signed_fixture.sh), read and
// extracted by the stub's engine; the same file with bytes behind its signature is refused.
#include <gtest/gtest.h>

#include <filesystem>

#include "extract/extract_action.h"
#include "extract/package_reading.h"
#include "extract/run_state.h"
#include "scripted_screen.h"
#include "test_folder.h"
#include "test_package.h"
#include "win/text.h"

namespace quillspan {
namespace {

using test::ScriptedScreen;
using test::ShownMessage;
using test::TestFolder;

// The build folder is a Linux path; Wine shows / as drive Z:.
std::wstring Fixture(const wchar_t* name) {
  std::wstring path = L"Z:" + win::Utf8ToWide(QUILLSPAN_SIGNED_FIXTURE) + L"/" + name;
  for (wchar_t& c : path) {
    if (c == L'/') c = L'\\';
  }
  return path;
}

TEST(SignedPackage, ExtractsUpToItsCertificateTable) {
  ScriptedScreen screen;
  PackageHeader header;
  header.ExePath = Fixture(L"assinado.exe");
  ASSERT_TRUE(ReadPackageHeader(screen, header));
  EXPECT_EQ(header.Title, "Pacote assinado");
  EXPECT_LT(header.TrailerStart + 4,
            static_cast<std::int64_t>(std::filesystem::file_size(header.ExePath)));

  TestFolder base;
  const std::wstring destination = base / L"destino";
  screen.destinationText = destination;
  RunState state;
  ExtractAction(screen, header, state, {});
  EXPECT_EQ(screen.messages,
            (std::vector<ShownMessage>{{12, destination}, {33, L"Pacote assinado"}}));
  const std::wstring source = Fixture(L"entrada");
  EXPECT_EQ(test::TreeListing(destination), test::TreeListing(source));
  for (const wchar_t* file :
       {L"leia.txt", L"sub\\dados.bin", L"sub\\vazio.txt", L"sub\\mais fundo\\c.txt"}) {
    SCOPED_TRACE(win::WideToUtf8(file));
    EXPECT_EQ(test::ReadFileBytes(destination + L"\\" + file),
              test::ReadFileBytes(source + L"\\" + file));
  }
}

TEST(SignedPackage, BytesBehindTheSignatureGiveMessageSix) {
  TestFolder base;
  const std::wstring path = base / L"anexado.exe";
  test::WriteFileBytes(path, test::ReadFileBytes(Fixture(L"assinado.exe")) + "appended");
  ScriptedScreen screen;
  PackageHeader header;
  header.ExePath = path;
  EXPECT_FALSE(ReadPackageHeader(screen, header));
  EXPECT_EQ(screen.messages, (std::vector<ShownMessage>{{6, path}}));
}

}  // namespace
}  // namespace quillspan
