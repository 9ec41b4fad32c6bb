#include "extract/overwrite_policy.h"

#include "extract/screen.h"
#include "win/file_system.h"

namespace quillspan {

void OverwritePolicy::StartFolder() {
  if (!YesToEnd) YesAllInFolder = false;
  if (!NoToEnd) NoAllInFolder = false;
}

FileDecision OverwritePolicy::DecideFile(Screen& screen, const std::wstring& targetPath,
                                         const std::wstring& newName, std::int32_t newTime,
                                         bool& stopRequested) {
  if (YesAllInFolder) return FileDecision::Write;
  // A folder at the target path is no file in the way: the write itself will fail.
  const bool fileInTheWay = win::FileExists(targetPath);
  if (NoAllInFolder) return fileInTheWay ? FileDecision::Skip : FileDecision::Write;
  if (!fileInTheWay) return FileDecision::Write;

  switch (screen.AskOverwrite(targetPath, newName, newTime)) {
    case kChoiceNo:
      return FileDecision::Skip;
    case kChoiceYesAllInFolder:
      YesAllInFolder = true;
      return FileDecision::Write;
    case kChoiceNoAllInFolder:
      NoAllInFolder = true;
      return FileDecision::Skip;
    case kChoiceYesToEnd:
      YesAllInFolder = YesToEnd = true;
      return FileDecision::Write;
    case kChoiceNoToEnd:
      NoAllInFolder = NoToEnd = true;
      return FileDecision::Skip;
    case kChoiceCancel:
      stopRequested = true;
      return FileDecision::Stop;
    default:  // "Sim", and a prompt closed any other way
      return FileDecision::Write;
  }
}

}  // namespace quillspan
