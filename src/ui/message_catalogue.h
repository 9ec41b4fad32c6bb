#pragma once
// The numbered message boxes: the one vocabulary the stub uses to talk to the user.
// Every caption and text lives in the table of message_catalogue.cpp.
#include <windows.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "extract/message_numbers.h"
#include "win/ui_language.h"

namespace quillspan {

namespace message {
// Asked by the windows only; the extract action's own numbers are in
// extract/message_numbers.h.
inline constexpr int kNoMemoryToStart = 18;          // argument: the program
inline constexpr int kProgramNotFound = 19;          // argument: the program
inline constexpr int kProgramDamaged = 20;           // argument: the program
inline constexpr int kProgramInUse = 21;             // argument: the program
inline constexpr int kPermissionRefused = 22;        // argument: the program
inline constexpr int kConfirmQuitWhileWaiting = 34;  // no argument
inline constexpr int kOfferRemoval = 35;             // argument: the package title
}  // namespace message

struct MessageContent {
  std::wstring caption;
  std::wstring text;
  UINT flags = 0;  // buttons | icon | default button, as MessageBoxW takes them
};

// Builds message `number` with `argument` inserted unchanged, in language. An unknown
// number gives the default entry, which names the number.
MessageContent BuildMessage(int number, std::wstring_view argument,
                            win::Language language = win::Language::Portuguese);

// Shows message `number` modally, owned by the active window, and returns the button
// pressed: IDOK, IDCANCEL, IDYES or IDNO.
int ShowNumberedMessage(int number, const std::wstring& argument = {},
                        win::Language language = win::Language::Portuguese);

// The message for a program that could not be started, by the system's error code:
// not found (19), in use (21), no memory (18), damaged (20), the user refused the
// elevation prompt (22), anything else (6).
int MessageForStartError(std::int32_t code);

}  // namespace quillspan
