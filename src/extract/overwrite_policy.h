#pragma once
// Whether a packaged file is written over an existing one: the user's answers in the
// overwrite prompt, some of which hold for the rest of the folder or of the run.
#include <cstdint>
#include <string>

namespace quillspan {

class Screen;

enum class FileDecision { Write, Skip, Stop };

// The prompt's choices, in the order of its list.
enum OverwriteChoice : int {
  kChoiceYes = 0,
  kChoiceNo = 1,
  kChoiceYesForFolder = 2,
  kChoiceNoForFolder = 3,
  kChoiceYesForRest = 4,
  kChoiceNoForRest = 5,
  kChoiceCancel = 6,
};

// One run's answers; a new run starts from a fresh object (all false).
struct OverwritePolicy {
  bool YesForFolder = false;
  bool NoForFolder = false;
  bool YesForRest = false;  // YesForFolder survives folder starts
  bool NoForRest = false;   // NoForFolder survives folder starts

  // At the start of every folder, the root's included.
  void StartFolder();

  // For the packaged file newName (stored time newTime) about to go to targetPath. Asks
  // the screen when a file is in the way and no earlier answer covers it. "Cancelar
  // processo" sets stopRequested and answers Stop.
  FileDecision DecideFile(Screen& screen, const std::wstring& targetPath,
                          const std::wstring& newName, std::int32_t newTime, bool& stopRequested);
};

}  // namespace quillspan
