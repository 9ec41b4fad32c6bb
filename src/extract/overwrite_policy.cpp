#include "extract/overwrite_policy.h"

#include "extract/screen.h"
#include "win/file_system.h"

namespace quillspan {

void OverwritePolicy::StartFolder() {
  if (!YesForRest) YesForFolder = false;
  if (!NoForRest) NoForFolder = false;
}

FileDecision OverwritePolicy::DecideFile(Screen& screen, const std::wstring& targetPath,
                                         const std::wstring& newName, std::int32_t newTime,
                                         bool& stopRequested) {
  if (YesForFolder) return FileDecision::Write;
  // A folder at the target path is no file in the way: the write itself will fail.
  const bool fileInTheWay = win::FileExists(targetPath);
  if (NoForFolder) return fileInTheWay ? FileDecision::Skip : FileDecision::Write;
  if (!fileInTheWay) return FileDecision::Write;

  switch (screen.AskOverwrite(targetPath, newName, newTime)) {
    case kChoiceNo:
      return FileDecision::Skip;
    case kChoiceYesForFolder:
      YesForFolder = true;
      return FileDecision::Write;
    case kChoiceNoForFolder:
      NoForFolder = true;
      return FileDecision::Skip;
    case kChoiceYesForRest:
      YesForFolder = YesForRest = true;
      return FileDecision::Write;
    case kChoiceNoForRest:
      NoForFolder = NoForRest = true;
      return FileDecision::Skip;
    case kChoiceCancel:
      stopRequested = true;
      return FileDecision::Stop;
    default:  // "Sim", and a prompt closed any other way
      return FileDecision::Write;
  }
}

}  // namespace quillspan
