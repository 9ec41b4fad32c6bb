/*
 * Turns a message number into caption, text and box flags by searching one constant table, and
 * shows the result modally. BuildMessage does the lookup and puts the argument between two fixed
 * pieces; ShowNumberedMessage hands its result to MessageBoxW. A number that is not in the table
 * still gives a box, with the number spelled out by SignedDecimal. MessageForStartError picks the
 * number for a program that failed to start.
 */
#include "ui/message_catalogue.h"

namespace quillspan {
namespace {

// A text is `before` + argument + `after`; when `takesArgument` is false the argument is
// ignored. The line break inside the pieces is LF then CR ("\n\r"), in that order, as
// these texts have always been shown; never CR LF.
struct Entry {
  // The search stops at the first match, so a second entry with the same number would never be
  // shown.
  int number;
  const wchar_t* caption;
  const wchar_t* before;
  bool takesArgument;
  // Appended with or without an argument, so it must be an empty string, not null, when there is
  // nothing to add.
  const wchar_t* after;
  // With MB_YESNO, MB_DEFBUTTON2 makes No the answer to a bare Enter.
  UINT flags;
};

constexpr UINT kError = MB_OK | MB_ICONERROR;

// The order is free, as entries are found by number. The quotation marks belong to the pieces, so
// callers pass the bare argument: kFileProblem with a.exe starts O arquivo "a.exe".
constexpr Entry kEntries[] = {
    {message::kConfirmFolder, L"Atenção",
     L"Por favor, confirme a pasta de instalação.\n\rProsseguir?", false, L"",
     MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2},
    {message::kFreeSpace, L"Problemas", L"São necessários \"", true,
     L" Kbytes\" livres de HD para descomprimir o programa.\n\r"
     L"O dispositivo escolhido parece não possuir esse espaço.\n\rContinuar mesmo assim?",
     MB_YESNO | MB_ICONERROR | MB_DEFBUTTON2},
    {message::kFolderExists, L"Atenção", L"A pasta \"", true, L"\"já existe.\n\rContinuar?",
     MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON1},
    {message::kFileProblem, L"Problemas", L"O arquivo \"", true, L"\"\n\rapresentou problemas.",
     kError},
    {message::kReadOnlyFolder, L"Atenção!", L"A pasta \"", true, L"\"\n\ré somente de leitura.",
     kError},
    {message::kFolderMissing, L"Atenção!", L"A(s) pasta(s) \"", true,
     L"\"\n\rnão existe(m) ainda.\n\rPode-se criá-la(s)?",
     MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON1},
    {message::kFolderNotCreated, L"Problemas", L"A pasta \"", true, L"\"\n\rnão pode ser criada.",
     kError},
    {message::kCopyProblem, L"Problemas", L"Ocorreu algum problema durante a cópia.", false, L"",
     kError},
    {message::kFileCopyProblem, L"Problemas", L"Ocorreu algum problema durante a cópia de\n\r\"",
     true, L"\"", kError},
    {message::kNoMemoryToStart, L"Problemas", L"Não há recursos suficientes para executar o \"",
     true, L"\"\n\rTente fechar outros programas em andamento.", kError},
    {message::kProgramNotFound, L"Problemas", L"Não encontrou-se o arquivo \"", true,
     L"\"\n\rCertifique-se de que o CD é o correto.", kError},
    {message::kProgramDamaged, L"Problemas", L"O arquivo \"", true, L"\" parece estar corrompido.",
     kError},
    {message::kProgramInUse, L"Problemas", L"O arquivo \"", true,
     L"\" está sendo usado exclusivamente por outro programa.", kError},
    {message::kSuccess, L"Sucesso", L"Descompressão bem sucedida de \n\r\"", true, L"\".",
     MB_OK | MB_ICONINFORMATION},
    {message::kConfirmQuitWhileWaiting, L"Continuar?",
     L"O encerramento deste programa agora, impedirá completamente a destruição automática "
     L"dos arquivos temporários recém-descomprimidos.\n\rContinuar com o encerramento?",
     false, L"", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2},
    {message::kOfferRemoval, L"Apagar arquivos", L"Se você já terminou de usar \"", true,
     L"\", pode-se apagá-lo do HD.\n\rApagar? (sim ou não encerram o programa)",
     MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON1},
};

// Signed decimal digits, without the printf family (kept out of the stub).
std::wstring SignedDecimal(int number) {
  const bool negative = number < 0;
  // Work in unsigned so that INT_MIN has a magnitude too.
  unsigned magnitude =
      negative ? 0u - static_cast<unsigned>(number) : static_cast<unsigned>(number);
  // The longest value, -2147483648, takes 11 characters.
  wchar_t digits[12];
  int at = 12;
  // Fills the buffer from its end, and runs at least once so that 0 gives "0". For -35 it puts 5
  // at index 11 and 3 at 10; the sign goes to 9, and the text is what lies from there to the end.
  do {
    digits[--at] = static_cast<wchar_t>(L'0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (negative) digits[--at] = L'-';
  return std::wstring(digits + at, digits + 12);
}

}  // namespace

MessageContent BuildMessage(int number, std::wstring_view argument) {
  for (const Entry& entry : kEntries) {
    if (entry.number != number) continue;
    MessageContent content{entry.caption, entry.before, entry.flags};
    if (entry.takesArgument) content.text += argument;
    content.text += entry.after;
    return content;
  }
  return {L"Problemas", L"Não foi possível interpretar a mensagem: " + SignedDecimal(number),
          kError};
}

// Each message returned here takes an argument, so the caller can pass the program's path whatever
// the code was.
int MessageForStartError(std::int32_t code) {
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return message::kProgramNotFound;
    case ERROR_ACCESS_DENIED:
      return message::kProgramInUse;
    case ERROR_NOT_ENOUGH_MEMORY:
      return message::kNoMemoryToStart;
    case ERROR_BAD_FORMAT:
      return message::kProgramDamaged;
    default:
      return message::kFileProblem;
  }
}

int ShowNumberedMessage(int number, const std::wstring& argument) {
  // Kept in a local because MessageBoxW reads its strings through the pointers. If the calling
  // thread has no active window, the owner is null and the box stands alone.
  const MessageContent content = BuildMessage(number, argument);
  return MessageBoxW(GetActiveWindow(), content.text.c_str(), content.caption.c_str(),
                     content.flags);
}

}  // namespace quillspan
