#include "extract/catalogue_folders.h"

#include "extract/message_numbers.h"
#include "extract/run_state.h"
#include "extract/screen.h"
#include "package/catalogue.h"
#include "package/path_text.h"
#include "package/safe_names.h"
#include "win/file_system.h"
#include "win/text.h"

namespace quillspan {

bool CreateCatalogueFolder(Screen& screen, const std::wstring& path) {
  const std::wstring folder = StripSlash(path);
  if (folder.empty()) return true;
  // A file of that name counts as present too; its files will then fail one by one.
  if (win::LookUpEntry(folder, win::HiddenEntries::NotFound)) return true;
  if (win::CreateFolder(folder)) return true;
  screen.ShowMessage(message::kFolderNotCreated, folder);
  return false;
}

bool ReadCatalogue(ByteSource& source, const PackageHeader& header, RunState& state,
                   Screen& screen) {
  const std::wstring prefix = JoinPath<wchar_t>(state.DestinationRoot, {});
  state.catalogueRead = true;
  return ReadCatalogueRecords(source, header, state.catalogue, [&](const std::string& recordPath) {
    // Decided on the decoded text: that is what Windows will read as the path.
    const std::wstring relative = win::AnsiToWide(recordPath);
    const std::wstring path = prefix + StripSlash(relative);
    if (!IsSafeFolderPath<wchar_t>(relative)) {
      screen.ShowMessage(message::kFolderNotCreated, path);
      return false;
    }
    return CreateCatalogueFolder(screen, path);
  });
}

}  // namespace quillspan
