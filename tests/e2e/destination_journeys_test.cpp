// Journeys of the proposed destination: the box proposes the temporary folder with the
// package's default folder under it, and "&Extrair!" creates that folder without asking.
#include <optional>
#include <vector>

#include "journey_support.h"
#include "win/text.h"

namespace quillspan::e2e {
namespace {

// The package inherits this process's environment: TMP and TEMP point at a folder of the
// test while a package starts.
class TemporaryFolderOverride {
 public:
  explicit TemporaryFolderOverride(const std::wstring& folder) {
    for (const wchar_t* name : {L"TMP", L"TEMP"}) {
      wchar_t old[MAX_PATH];
      const DWORD n = GetEnvironmentVariableW(name, old, MAX_PATH);
      saved_.push_back(n > 0 && n < MAX_PATH ? std::wstring(old, n) : std::wstring());
      SetEnvironmentVariableW(name, folder.c_str());
    }
  }
  ~TemporaryFolderOverride() {
    SetEnvironmentVariableW(L"TMP", saved_[0].empty() ? nullptr : saved_[0].c_str());
    SetEnvironmentVariableW(L"TEMP", saved_[1].empty() ? nullptr : saved_[1].c_str());
  }
  TemporaryFolderOverride(const TemporaryFolderOverride&) = delete;
  TemporaryFolderOverride& operator=(const TemporaryFolderOverride&) = delete;

 private:
  std::vector<std::wstring> saved_;
};

class DestinationJourney : public Journey {};

TEST_F(DestinationJourney, TheProposedFolderIsCreatedWithoutAQuestion) {
  PackOptions options;
  options.title = L"Pacote Proposto";
  options.defaultFolder = L"Instalador";
  const std::wstring package =
      PackTree({{L"leia.txt", "leia"}, {L"docs\\manual.txt", "manual"}}, options);
  const std::wstring tmp = temp / L"tempor\u00E1rios";
  test::MakeFolder(tmp);
  std::optional<StubRun> run;
  {
    TemporaryFolderOverride override(tmp + L"\\");
    run.emplace(package);
  }
  ASSERT_TRUE(run->Main());
  const std::wstring proposed = tmp + L"\\Instalador\\";
  EXPECT_EQ(TextOf(Control(*run, MainWindow::kSelectionEdit)), proposed);
  Click(run->Main(), MainWindow::kExtractButton);
  // No message 12: the folder is the package's own, proposed by the window itself.
  ASSERT_TRUE(run->Expect(33, L"Pacote Proposto", IDOK));
  EXPECT_TRUE(run->WaitForExit());
  ExpectContent(proposed + L"leia.txt", "leia");
  ExpectContent(proposed + L"docs\\manual.txt", "manual");
}

TEST_F(DestinationJourney, AFolderTheUserTypedIsStillAskedFor) {
  PackOptions options;
  options.title = L"Pacote Digitado";
  options.defaultFolder = L"Instalador";
  const std::wstring package = PackTree({{L"leia.txt", "leia"}}, options);
  StubRun run(package);
  ASSERT_TRUE(run.Main());
  const std::wstring typed = temp / L"digitado";
  ExtractTo(run, typed);
  ASSERT_TRUE(run.Expect(12, typed, IDYES));
  ASSERT_TRUE(run.Expect(33, L"Pacote Digitado", IDOK));
  EXPECT_TRUE(run.WaitForExit());
  ExpectContent(typed + L"\\leia.txt", "leia");
}

}  // namespace
}  // namespace quillspan::e2e
