#include "extract/catalogue_folders.h"

#include "extract/link_guard.h"
#include "extract/message_numbers.h"
#include "extract/run_state.h"
#include "extract/screen.h"
#include "package/catalogue.h"
#include "package/path_text.h"
#include "package/safe_names.h"
#include "win/file_system.h"
#include "win/text.h"

namespace quillspan {

CatalogueFolder CreateCatalogueFolder(Screen& screen, const std::wstring& path,
                                      std::size_t rootLength) {
  const std::wstring folder = StripSlash(path);
  if (folder.empty()) return CatalogueFolder::Found;
  // A link would take every file of the folder somewhere else: the levels above are looked
  // at before the folder is made in them. The folder itself is made first and looked at
  // only when something was there already: under Wine each look at a missing name scans
  // its parent folder.
  const std::size_t parentEnd = folder.find_last_of(L"\\/");
  if (!GoesThroughLink(folder.substr(0, parentEnd == std::wstring::npos ? 0 : parentEnd),
                       rootLength)) {
    if (win::CreateFolder(folder)) return CatalogueFolder::Created;
    // A file of that name counts as present too; its files will then fail one by one.
    if (!IsLink(folder) && win::LookUpEntry(folder, win::HiddenEntries::NotFound)) {
      return CatalogueFolder::Found;
    }
  }
  screen.ShowMessage(message::kFolderNotCreated, folder);
  return CatalogueFolder::Failed;
}

bool ReadCatalogue(ByteSource& source, const PackageHeader& header, RunState& state,
                   Screen& screen) {
  const std::wstring prefix = JoinPath<wchar_t>(state.DestinationRoot, {});
  state.catalogueRead = true;
  state.writes.Clear();
  return ReadCatalogueRecords(source, header, state.catalogue, [&](const std::string& recordPath) {
    // Decided on the decoded text: that is what Windows will read as the path.
    const std::wstring relative = win::AnsiToWide(recordPath);
    const std::wstring path = prefix + StripSlash(relative);
    if (!IsSafeFolderPath<wchar_t>(relative)) {
      screen.ShowMessage(message::kFolderNotCreated, path);
      return false;
    }
    switch (CreateCatalogueFolder(screen, path, prefix.size())) {
      case CatalogueFolder::Created:
        // Its Folders entry is in place already.
        state.writes.FolderCreated(state.catalogue.Folders.size() - 1);
        return true;
      case CatalogueFolder::Found:
        return true;
      case CatalogueFolder::Failed:
        break;
    }
    return false;
  });
}

}  // namespace quillspan
