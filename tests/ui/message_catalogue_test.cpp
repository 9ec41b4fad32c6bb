#include "ui/message_catalogue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "win/text.h"

namespace quillspan {
namespace {

// The texts as the user must read them, written here in UTF-8 and with the two-character
// line break spelled out, so that a typo or a CR LF in the catalogue shows up.
struct Expected {
  int number;
  const char* caption;
  const char* text;  // with the argument "ARG"
  // Compared whole, so a wrong icon or default button fails as well as a wrong set of buttons.
  UINT flags;
};

const Expected kExpected[] = {
    {1, "Aten\u00e7\u00e3o", "Por favor, confirme a pasta de instala\u00e7\u00e3o.\n\rProsseguir?",
     MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2},
    {2, "Problemas",
     "S\u00e3o necess\u00e1rios \"ARG Kbytes\" livres de HD para descomprimir o programa.\n\r"
     "O dispositivo escolhido parece n\u00e3o possuir esse espa\u00e7o.\n\rContinuar mesmo assim?",
     MB_YESNO | MB_ICONERROR | MB_DEFBUTTON2},
    {5, "Aten\u00e7\u00e3o", "A pasta \"ARG\"j\u00e1 existe.\n\rContinuar?",
     MB_YESNO | MB_ICONWARNING},
    {6, "Problemas", "O arquivo \"ARG\"\n\rapresentou problemas.", MB_OK | MB_ICONERROR},
    {7, "Aten\u00e7\u00e3o!", "A pasta \"ARG\"\n\r\u00e9 somente de leitura.",
     MB_OK | MB_ICONERROR},
    {12, "Aten\u00e7\u00e3o!",
     "A(s) pasta(s) \"ARG\"\n\rn\u00e3o existe(m) ainda.\n\rPode-se cri\u00e1-la(s)?",
     MB_YESNO | MB_ICONWARNING},
    {13, "Problemas", "A pasta \"ARG\"\n\rn\u00e3o pode ser criada.", MB_OK | MB_ICONERROR},
    {14, "Problemas", "Ocorreu algum problema durante a c\u00f3pia.", MB_OK | MB_ICONERROR},
    {15, "Problemas", "Ocorreu algum problema durante a c\u00f3pia de\n\r\"ARG\"",
     MB_OK | MB_ICONERROR},
    {18, "Problemas",
     "N\u00e3o h\u00e1 recursos suficientes para executar o \"ARG\"\n\r"
     "Tente fechar outros programas em andamento.",
     MB_OK | MB_ICONERROR},
    {19, "Problemas",
     "N\u00e3o encontrou-se o arquivo \"ARG\"\n\rCertifique-se de que o CD \u00e9 o correto.",
     MB_OK | MB_ICONERROR},
    {20, "Problemas", "O arquivo \"ARG\" parece estar corrompido.", MB_OK | MB_ICONERROR},
    {21, "Problemas", "O arquivo \"ARG\" est\u00e1 sendo usado exclusivamente por outro programa.",
     MB_OK | MB_ICONERROR},
    {22, "Aten\u00e7\u00e3o",
     "O programa \"ARG\"\n\rn\u00e3o foi iniciado porque a permiss\u00e3o para execut\u00e1-lo foi "
     "negada.",
     MB_OK | MB_ICONWARNING},
    {33, "Sucesso", "Descompress\u00e3o bem sucedida de \n\r\"ARG\".", MB_OK | MB_ICONINFORMATION},
    {34, "Continuar?",
     "O encerramento deste programa agora, impedir\u00e1 completamente a destrui\u00e7\u00e3o "
     "autom\u00e1tica dos arquivos tempor\u00e1rios rec\u00e9m-descomprimidos.\n\r"
     "Continuar com o encerramento?",
     MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2},
    {35, "Apagar arquivos",
     "Se voc\u00ea j\u00e1 terminou de usar \"ARG\", pode-se apag\u00e1-lo do HD.\n\r"
     "Apagar? (sim ou n\u00e3o encerram o programa)",
     MB_YESNOCANCEL | MB_ICONQUESTION},
};

std::wstring W(const char* utf8) { return win::Utf8ToWide(utf8); }

TEST(MessageCatalogue, EveryEntryHasItsCaptionTextAndFlags) {
  for (const Expected& e : kExpected) {
    // Adds the message number to any failure in this round of the loop.
    SCOPED_TRACE(e.number);
    const MessageContent content = BuildMessage(e.number, L"ARG");
    EXPECT_EQ(content.caption, W(e.caption));
    EXPECT_EQ(content.text, W(e.text));
    EXPECT_EQ(content.flags, e.flags);
  }
}

TEST(MessageCatalogue, MessagesWithoutArgumentIgnoreIt) {
  // These are entries whose text in the table has no ARG.
  for (int number : {1, 14, 34}) {
    EXPECT_EQ(BuildMessage(number, L"ARG").text, BuildMessage(number, L"").text) << number;
  }
}

TEST(MessageCatalogue, ArgumentIsInsertedUnchangedEvenWhenEmpty) {
  EXPECT_EQ(BuildMessage(7, L"").text, W("A pasta \"\"\n\r\u00e9 somente de leitura."));
  // The outer spaces, the quote and the %s all have to survive: the argument is neither trimmed
  // nor read as a format.
  EXPECT_EQ(BuildMessage(13, L" C:\\a%s\"b ").text,
            W("A pasta \" C:\\a%s\"b \"\n\rn\u00e3o pode ser criada."));
}

TEST(MessageCatalogue, UnknownNumbersShowTheDefaultEntryWithTheNumber) {
  // 3 and 40 have no entry in the table, one in a gap and one past its end; the last two are the
  // limits of int. The lowest is written as a subtraction because 2147483648 does not fit an int
  // literal.
  const struct {
    int number;
    const wchar_t* digits;
  } cases[] = {{0, L"0"},
               {-1, L"-1"},
               {3, L"3"},
               {40, L"40"},
               {2147483647, L"2147483647"},
               {-2147483647 - 1, L"-2147483648"}};
  for (const auto& c : cases) {
    const MessageContent content = BuildMessage(c.number, L"ARG");
    EXPECT_EQ(content.caption, L"Problemas");
    EXPECT_EQ(content.text, W("N\u00e3o foi poss\u00edvel interpretar a mensagem: ") + c.digits);
    EXPECT_EQ(content.flags, UINT(MB_OK | MB_ICONERROR));
  }
}

TEST(MessageCatalogue, NoTextBreaksALineWithCarriageReturnFirst) {
  // The range spans the whole table, its gaps and a number beyond either end, so the default entry
  // is checked too.
  for (int number = -1; number <= 40; ++number) {
    EXPECT_EQ(BuildMessage(number, L"x").text.find(L"\r\n"), std::wstring::npos) << number;
  }
}

// The same entries in English: the same argument places, line breaks, buttons, icons and
// default buttons.
const Expected kExpectedEnglish[] = {
    {1, "Warning", "Please confirm the installation folder.\n\rProceed?",
     MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2},
    {2, "Error",
     "Extracting the program needs \"ARG KB\" of free disk space.\n\r"
     "The chosen drive does not seem to have that much space.\n\rContinue anyway?",
     MB_YESNO | MB_ICONERROR | MB_DEFBUTTON2},
    {5, "Warning", "The folder \"ARG\" already exists.\n\rContinue?", MB_YESNO | MB_ICONWARNING},
    {6, "Error", "There was a problem with the file\n\r\"ARG\".", MB_OK | MB_ICONERROR},
    {7, "Warning!", "The folder \"ARG\"\n\ris read-only.", MB_OK | MB_ICONERROR},
    {12, "Warning!", "The folder \"ARG\"\n\rdoes not exist yet.\n\rCreate it?",
     MB_YESNO | MB_ICONWARNING},
    {13, "Error", "The folder \"ARG\"\n\rcould not be created.", MB_OK | MB_ICONERROR},
    {14, "Error", "A problem occurred while copying the files.", MB_OK | MB_ICONERROR},
    {15, "Error", "A problem occurred while copying\n\r\"ARG\".", MB_OK | MB_ICONERROR},
    {18, "Error",
     "There are not enough system resources to run \"ARG\".\n\r"
     "Try closing other programs that are running.",
     MB_OK | MB_ICONERROR},
    {19, "Error", "The file \"ARG\" was not found.\n\rMake sure this is the right CD.",
     MB_OK | MB_ICONERROR},
    {20, "Error", "The file \"ARG\" seems to be corrupt.", MB_OK | MB_ICONERROR},
    {21, "Error", "The file \"ARG\" is being used by another program.", MB_OK | MB_ICONERROR},
    {22, "Warning",
     "The program \"ARG\"\n\rwas not started because permission to run it was refused.",
     MB_OK | MB_ICONWARNING},
    {33, "Success", "Successfully extracted\n\r\"ARG\".", MB_OK | MB_ICONINFORMATION},
    {34, "Continue?",
     "If this program is closed now, the temporary files it has just extracted will not be "
     "deleted automatically.\n\rClose it anyway?",
     MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2},
    {35, "Delete files",
     "If you have finished using \"ARG\", its files can be deleted from the disk.\n\r"
     "Delete them? (Yes or No ends the program)",
     MB_YESNOCANCEL | MB_ICONQUESTION},
};

TEST(MessageCatalogue, EveryEntryHasItsCaptionTextAndFlagsInEnglish) {
  static_assert(std::size(kExpectedEnglish) == std::size(kExpected));
  for (std::size_t i = 0; i < std::size(kExpectedEnglish); ++i) {
    const Expected& e = kExpectedEnglish[i];
    SCOPED_TRACE(e.number);
    ASSERT_EQ(e.number, kExpected[i].number);
    const MessageContent content = BuildMessage(e.number, L"ARG", win::Language::English);
    EXPECT_EQ(content.caption, W(e.caption));
    EXPECT_EQ(content.text, W(e.text));
    EXPECT_EQ(content.flags, e.flags);
    // The same answers to give as the Portuguese box.
    EXPECT_EQ(content.flags, kExpected[i].flags);
  }
}

TEST(MessageCatalogue, EnglishKeepsTheArgumentsAndTheLineBreaks) {
  for (int number = -1; number <= 40; ++number) {
    const std::wstring portuguese = BuildMessage(number, L"@ARG@").text;
    const std::wstring english = BuildMessage(number, L"@ARG@", win::Language::English).text;
    EXPECT_EQ(english.find(L"\r\n"), std::wstring::npos) << number;
    EXPECT_EQ(english.find(L"@ARG@") != std::wstring::npos,
              portuguese.find(L"@ARG@") != std::wstring::npos)
        << number;
    // No Portuguese letter is left.
    EXPECT_EQ(english.find_first_of(
                  L"\u00E0\u00E1\u00E2\u00E3\u00E7\u00E9\u00EA\u00ED\u00F3\u00F5\u00FA"),
              std::wstring::npos)
        << number;
  }
  for (int number : {1, 14, 34}) {
    EXPECT_EQ(BuildMessage(number, L"ARG", win::Language::English).text,
              BuildMessage(number, L"", win::Language::English).text)
        << number;
  }
  const MessageContent unknown = BuildMessage(-7, L"ARG", win::Language::English);
  EXPECT_EQ(unknown.caption, L"Error");
  EXPECT_EQ(unknown.text, L"The message could not be interpreted: -7");
  EXPECT_EQ(unknown.flags, UINT(MB_OK | MB_ICONERROR));
}

// What a user sees: the system box itself, found from another thread the way a person
// would find it on the screen, answered with a button.
struct SeenBox {
  // Filled by the answering thread. The texts stay empty, and the owner and button stay at their
  // zero values, when no box turns up.
  std::wstring caption, text;
  HWND owner = nullptr;
  int defaultButton = 0;
};

HWND FindBoxOf(DWORD threadId) {
  // The callback must convert to a plain function pointer and so cannot capture; it reaches its
  // result through this struct, passed as the LPARAM.
  struct Search {
    DWORD threadId;
    HWND found;
  } search{threadId, nullptr};
  EnumThreadWindows(
      threadId,
      [](HWND hwnd, LPARAM param) -> BOOL {
        wchar_t name[16];
        GetClassNameW(hwnd, name, 16);
        // #32770 is the window class of dialogs, which message boxes share. A box that is not
        // visible yet is passed over and found on a later try. TRUE goes on to the next window;
        // FALSE below ends the search.
        if (std::wstring(name) != L"#32770" || !IsWindowVisible(hwnd)) return TRUE;
        reinterpret_cast<Search*>(param)->found = hwnd;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

SeenBox ShowAndAnswer(int number, const std::wstring& argument, int button, int& result) {
  SeenBox seen;
  // Taken before the thread starts: inside the lambda the same call would name the answering
  // thread.
  const DWORD guiThread = GetCurrentThreadId();
  std::thread answerer([&] {
    HWND box = nullptr;
    // 500 tries of 10 ms give the box about 5 seconds to appear.
    for (int tries = 0; tries < 500 && !box; ++tries) {
      Sleep(10);
      box = FindBoxOf(guiThread);
    }
    if (!box) return;
    wchar_t buffer[1024];
    // The text is fetched by a message to the other thread, which the box's own loop answers while
    // it waits.
    GetWindowTextW(box, buffer, 1024);
    seen.caption = buffer;
    GetDlgItemTextW(box, 0xFFFF, buffer, 1024);  // the text is the static of ID 0xFFFF
    seen.text = buffer;
    seen.owner = GetWindow(box, GW_OWNER);
    // The default button is the one drawn as such.
    for (int id : {IDOK, IDCANCEL, IDYES, IDNO}) {
      HWND item = GetDlgItem(box, id);
      // The low four bits of the style hold the kind of button. GetDlgItem gives null for a button
      // this box lacks, and that one is skipped.
      if (item && (GetWindowLongW(item, GWL_STYLE) & 0x0F) == BS_DEFPUSHBUTTON)
        seen.defaultButton = id;
    }
    // Posted, not sent, so this thread can end without waiting for the box to close.
    PostMessageW(box, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
  });
  result = ShowNumberedMessage(number, argument);
  // Joining makes the notes in seen complete before they are returned; a std::thread destroyed
  // while still joinable would end the program.
  answerer.join();
  return seen;
}

TEST(MessageCatalogue, ShowsTheBoxOwnedByTheActiveWindowAndReturnsTheButton) {
  HWND owner = CreateWindowExW(0, L"STATIC", L"dono", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200,
                               100, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(owner);
  SetActiveWindow(owner);
  // Checked before any box is shown, since the owner test below means something only if this
  // window is the active one.
  ASSERT_EQ(GetActiveWindow(), owner);

  int result = 0;
  SeenBox seen = ShowAndAnswer(1, L"", IDYES, result);
  EXPECT_EQ(result, IDYES);
  EXPECT_EQ(seen.caption, W("Aten\u00e7\u00e3o"));
  EXPECT_EQ(seen.owner, owner);
  // Message 1 carries MB_DEFBUTTON2, and the second of Yes and No is No.
  EXPECT_EQ(seen.defaultButton, IDNO);

  // Message 35 offers Yes, No and Cancel with no default flag, so the first button is the default.
  // Answering with Cancel shows that the third button is returned as well.
  seen = ShowAndAnswer(35, L"Meu Pacote", IDCANCEL, result);
  EXPECT_EQ(result, IDCANCEL);
  EXPECT_EQ(seen.caption, L"Apagar arquivos");
  EXPECT_NE(seen.text.find(L"\"Meu Pacote\""), std::wstring::npos) << win::WideToUtf8(seen.text);
  EXPECT_EQ(seen.defaultButton, IDYES);
  DestroyWindow(owner);
}

TEST(MessageCatalogue, StartErrorsPickTheirMessages) {
  const struct {
    std::int32_t code;
    int message;
  } cases[] = {{2, 19},    {3, 19},  {5, 21},  {8, 18},  {11, 20},
               {1223, 22}, {740, 6}, {193, 6}, {267, 6}, {32, 6}};
  for (const auto& c : cases) EXPECT_EQ(MessageForStartError(c.code), c.message) << c.code;
}

}  // namespace
}  // namespace quillspan
