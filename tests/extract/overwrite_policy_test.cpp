/*
 * Checks when an overwrite policy asks the user about a file, and how far each answer reaches. A
 * table of scenarios feeds files one by one to DecideFile, with StartFolder called before the
 * first file of a folder. The scripted screen hands out queued answers and records the prompts, so
 * both the decision and the number of questions can be compared. The later tests look at what a
 * prompt shows, at cancelling, and at what counts as a file in the way.
 */
#include "extract/overwrite_policy.h"

#include <gtest/gtest.h>

#include "scripted_screen.h"
#include "test_folder.h"
#include "win/text.h"

namespace quillspan {
namespace {

using test::ScriptedScreen;
using test::TestFolder;

constexpr auto W = FileDecision::Write;
constexpr auto S = FileDecision::Skip;

// One file of a run: a folder start before it or not, whether a file is in the way, and
// what the user picks if asked (-1: must not be asked).
struct Step {
  bool newFolder;
  bool exists;
  // A value of 0 or more is queued as the answer and must use up exactly one prompt.
  int choice;
  FileDecision expected;
};

struct Scenario {
  const char* name;
  std::vector<Step> steps;
};

// Each scenario gets a new policy, so answers carry over between its steps but not between
// scenarios.
TEST(OverwritePolicy, OverwriteChoicesCarryAcrossFolders) {
  const Scenario scenarios[] = {
      {"yes and no apply to one file only",
       {{true, true, kChoiceYes, W}, {false, true, kChoiceNo, S}, {false, true, kChoiceYes, W}}},
      {"yes to all in a folder ends with the folder",
       {{true, true, kChoiceYesForFolder, W},
        {false, true, -1, W},
        {false, false, -1, W},
        {true, true, kChoiceNo, S}}},
      {"no to all in a folder keeps existing files and writes new ones",
       {{true, true, kChoiceNoForFolder, S},
        {false, true, -1, S},
        {false, true, -1, S},
        {false, false, -1, W},
        {true, true, kChoiceYes, W}}},
      {"yes to the end holds in every later folder",
       {{true, true, kChoiceYesForRest, W},
        {false, true, -1, W},
        {true, true, -1, W},
        {true, false, -1, W}}},
      {"no to the end holds in every later folder",
       {{true, true, kChoiceNoForRest, S},
        {true, true, -1, S},
        {true, false, -1, W},
        {true, true, -1, S}}},
      {"the worked example: yes in folder 0, then no to the end",
       {{true, true, kChoiceYesForFolder, W},
        {false, true, -1, W},
        {true, true, kChoiceNoForRest, S},
        {false, false, -1, W},
        {true, true, -1, S}}},
      {"a new file asks nothing", {{true, false, -1, W}, {false, false, -1, W}}},
      {"an answer outside the list writes and sets nothing",
       {{true, true, 7, W}, {false, true, kChoiceNo, S}}},
  };
  for (const Scenario& scenario : scenarios) {
    SCOPED_TRACE(scenario.name);
    TestFolder root;
    ScriptedScreen screen;
    OverwritePolicy policy;
    bool stop = false;
    // A running total, checked after every step, so a question too many or too few shows at the
    // step that caused it. For yes to all in a folder the totals are 1, 1, 1, 2: the new folder
    // asks again.
    std::size_t expectedPrompts = 0;
    for (std::size_t k = 0; k < scenario.steps.size(); ++k) {
      const Step& step = scenario.steps[k];
      SCOPED_TRACE(k);
      // Each step has its own file name, so files left by earlier steps are not in the way.
      const std::wstring target = root / (L"f" + std::to_wstring(k));
      if (step.exists) test::WriteFileBytes(target, "old");
      if (step.choice >= 0) {
        screen.overwriteChoices.push_back(step.choice);
        ++expectedPrompts;
      }
      // Must come before DecideFile, since the folder start ends an answer given for the previous
      // folder.
      if (step.newFolder) policy.StartFolder();
      // The packaged name and time are the same at every step, so the decisions turn on the
      // target, the folder starts and the answers.
      EXPECT_EQ(policy.DecideFile(screen, target, L"novo.txt", 1234, stop), step.expected);
      EXPECT_EQ(screen.prompts.size(), expectedPrompts);
    }
    EXPECT_FALSE(stop);
  }
}

TEST(OverwritePolicy, PromptShowsTheExistingPathAndThePackagedFile) {
  TestFolder root;
  const std::wstring target = root / L"velho.txt";
  test::WriteFileBytes(target, "old");
  ScriptedScreen screen;
  OverwritePolicy policy;
  bool stop = false;
  policy.DecideFile(screen, target, L"velho.txt", 0x586568E4, stop);
  ASSERT_EQ(screen.prompts.size(), 1u);
  EXPECT_EQ(screen.prompts[0].oldPath, target);
  EXPECT_EQ(screen.prompts[0].newName, L"velho.txt");
  EXPECT_EQ(screen.prompts[0].newTime, 0x586568E4);
}

// Cancel shows in two places, the Stop result and the stop flag, and the old file keeps its bytes.
TEST(OverwritePolicy, CancelStopsWithoutDeciding) {
  TestFolder root;
  const std::wstring target = root / L"a.txt";
  test::WriteFileBytes(target, "old");
  ScriptedScreen screen;
  screen.overwriteChoices = {kChoiceCancel};
  OverwritePolicy policy;
  bool stop = false;
  EXPECT_EQ(policy.DecideFile(screen, target, L"a.txt", 0, stop), FileDecision::Stop);
  EXPECT_TRUE(stop);
  EXPECT_EQ(test::ReadFileBytes(target), "old");
}

TEST(OverwritePolicy, HiddenReadOnlyFilesAreInTheWayButFoldersAreNot) {
  TestFolder root;
  test::WriteFileBytes(root / L"hidden", "old");
  SetFileAttributesW((root / L"hidden").c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY);
  test::MakeFolder(root / L"folder");
  ScriptedScreen screen;
  screen.overwriteChoices = {kChoiceNo};
  OverwritePolicy policy;
  bool stop = false;
  EXPECT_EQ(policy.DecideFile(screen, root / L"hidden", L"hidden", 0, stop), FileDecision::Skip);
  // The folder gets Write without a question, so the single queued answer is enough and the prompt
  // count stays at 1.
  EXPECT_EQ(policy.DecideFile(screen, root / L"folder", L"folder", 0, stop), FileDecision::Write);
  EXPECT_EQ(screen.prompts.size(), 1u);
}

}  // namespace
}  // namespace quillspan
