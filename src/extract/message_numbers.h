#pragma once
// The numbers of the message boxes the extract action and its undo ask the screen for.
// The message catalogue (with the windows, a layer up) gives each its caption and text,
// and adds the numbers that only the windows ask.
namespace quillspan::message {

inline constexpr int kConfirmFolder = 1;      // "Por favor, confirme a pasta de instalação."
inline constexpr int kFreeSpace = 2;          // argument: required Kbytes, formatted
inline constexpr int kFolderExists = 5;       // argument: the destination
inline constexpr int kFileProblem = 6;        // argument: the package file or the program
inline constexpr int kReadOnlyFolder = 7;     // argument: the destination
inline constexpr int kFolderMissing = 12;     // argument: the destination
inline constexpr int kFolderNotCreated = 13;  // argument: the folder
inline constexpr int kCopyProblem = 14;       // no argument
inline constexpr int kFileCopyProblem = 15;   // argument: the target path
inline constexpr int kSuccess = 33;           // argument: the package title
inline constexpr int kSideFileProblem = 36;   // argument: the side file

}  // namespace quillspan::message
