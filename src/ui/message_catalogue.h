#pragma once
// The numbered message boxes: the one vocabulary the stub uses to talk to the user.
// Every caption and text lives in the table of message_catalogue.cpp.
#include <windows.h>

#include <string>
#include <string_view>

namespace quillspan {

struct MessageContent {
  std::wstring caption;
  std::wstring text;
  UINT flags = 0;  // buttons | icon | default button, as MessageBoxW takes them
};

// Builds message `number` with `argument` inserted unchanged. An unknown number gives the
// default entry, which names the number.
MessageContent BuildMessage(int number, std::wstring_view argument);

// Shows message `number` modally, owned by the active window, and returns the button
// pressed: IDOK, IDCANCEL, IDYES or IDNO.
int ShowMessageNo(int number, const std::wstring& argument = {});

}  // namespace quillspan
