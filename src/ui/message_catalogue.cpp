#include "ui/message_catalogue.h"

namespace quillspan {
namespace {

// A text is `before` + argument + `after`; when `takesArgument` is false the argument is
// ignored. The line break inside the pieces is LF then CR ("\n\r"), in that order, as
// these texts have always been shown; never CR LF.
struct Texts {
  const wchar_t* caption;
  const wchar_t* before;
  const wchar_t* after;
};

struct Entry {
  int number;
  bool takesArgument;
  UINT flags;
  Texts portuguese;
  Texts english;
};

constexpr UINT kError = MB_OK | MB_ICONERROR;

constexpr Entry kEntries[] = {
    {message::kConfirmFolder,
     false,
     MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2,
     {L"Atenção", L"Por favor, confirme a pasta de instalação.\n\rProsseguir?", L""},
     {L"Warning", L"Please confirm the installation folder.\n\rProceed?", L""}},
    {message::kFreeSpace,
     true,
     MB_YESNO | MB_ICONERROR | MB_DEFBUTTON2,
     {L"Problemas", L"São necessários \"",
      L" Kbytes\" livres de HD para descomprimir o programa.\n\r"
      L"O dispositivo escolhido parece não possuir esse espaço.\n\rContinuar mesmo assim?"},
     {L"Error", L"Extracting the program needs \"",
      L" KB\" of free disk space.\n\r"
      L"The chosen drive does not seem to have that much space.\n\rContinue anyway?"}},
    {message::kFolderExists,
     true,
     MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON1,
     {L"Atenção", L"A pasta \"", L"\"já existe.\n\rContinuar?"},
     {L"Warning", L"The folder \"", L"\" already exists.\n\rContinue?"}},
    {message::kFileProblem,
     true,
     kError,
     {L"Problemas", L"O arquivo \"", L"\"\n\rapresentou problemas."},
     {L"Error", L"There was a problem with the file\n\r\"", L"\"."}},
    {message::kReadOnlyFolder,
     true,
     kError,
     {L"Atenção!", L"A pasta \"", L"\"\n\ré somente de leitura."},
     {L"Warning!", L"The folder \"", L"\"\n\ris read-only."}},
    {message::kFolderMissing,
     true,
     MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON1,
     {L"Atenção!", L"A(s) pasta(s) \"", L"\"\n\rnão existe(m) ainda.\n\rPode-se criá-la(s)?"},
     {L"Warning!", L"The folder \"", L"\"\n\rdoes not exist yet.\n\rCreate it?"}},
    {message::kFolderNotCreated,
     true,
     kError,
     {L"Problemas", L"A pasta \"", L"\"\n\rnão pode ser criada."},
     {L"Error", L"The folder \"", L"\"\n\rcould not be created."}},
    {message::kCopyProblem,
     false,
     kError,
     {L"Problemas", L"Ocorreu algum problema durante a cópia.", L""},
     {L"Error", L"A problem occurred while copying the files.", L""}},
    {message::kFileCopyProblem,
     true,
     kError,
     {L"Problemas", L"Ocorreu algum problema durante a cópia de\n\r\"", L"\""},
     {L"Error", L"A problem occurred while copying\n\r\"", L"\"."}},
    {message::kNoMemoryToStart,
     true,
     kError,
     {L"Problemas", L"Não há recursos suficientes para executar o \"",
      L"\"\n\rTente fechar outros programas em andamento."},
     {L"Error", L"There are not enough system resources to run \"",
      L"\".\n\rTry closing other programs that are running."}},
    {message::kProgramNotFound,
     true,
     kError,
     {L"Problemas", L"Não encontrou-se o arquivo \"",
      L"\"\n\rCertifique-se de que o CD é o correto."},
     {L"Error", L"The file \"", L"\" was not found.\n\rMake sure this is the right CD."}},
    {message::kProgramDamaged,
     true,
     kError,
     {L"Problemas", L"O arquivo \"", L"\" parece estar corrompido."},
     {L"Error", L"The file \"", L"\" seems to be corrupt."}},
    {message::kProgramInUse,
     true,
     kError,
     {L"Problemas", L"O arquivo \"", L"\" está sendo usado exclusivamente por outro programa."},
     {L"Error", L"The file \"", L"\" is being used by another program."}},
    {message::kSuccess,
     true,
     MB_OK | MB_ICONINFORMATION,
     {L"Sucesso", L"Descompressão bem sucedida de \n\r\"", L"\"."},
     {L"Success", L"Successfully extracted\n\r\"", L"\"."}},
    {message::kConfirmQuitWhileWaiting,
     false,
     MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2,
     {L"Continuar?",
      L"O encerramento deste programa agora, impedirá completamente a destruição automática "
      L"dos arquivos temporários recém-descomprimidos.\n\rContinuar com o encerramento?",
      L""},
     {L"Continue?",
      L"If this program is closed now, the temporary files it has just extracted will not be "
      L"deleted automatically.\n\rClose it anyway?",
      L""}},
    {message::kOfferRemoval,
     true,
     MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON1,
     {L"Apagar arquivos", L"Se você já terminou de usar \"",
      L"\", pode-se apagá-lo do HD.\n\rApagar? (sim ou não encerram o programa)"},
     {L"Delete files", L"If you have finished using \"",
      L"\", its files can be deleted from the disk.\n\rDelete them? (Yes or No ends the program)"}},
};

const Texts& TextsOf(const Entry& entry, win::Language language) {
  return language == win::Language::English ? entry.english : entry.portuguese;
}

// Signed decimal digits, without the printf family (kept out of the stub).
std::wstring SignedDecimal(int number) {
  const bool negative = number < 0;
  // Work in unsigned so that INT_MIN has a magnitude too.
  unsigned magnitude =
      negative ? 0u - static_cast<unsigned>(number) : static_cast<unsigned>(number);
  wchar_t digits[12];
  int at = 12;
  do {
    digits[--at] = static_cast<wchar_t>(L'0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (negative) digits[--at] = L'-';
  return std::wstring(digits + at, digits + 12);
}

}  // namespace

MessageContent BuildMessage(int number, std::wstring_view argument, win::Language language) {
  for (const Entry& entry : kEntries) {
    if (entry.number != number) continue;
    const Texts& texts = TextsOf(entry, language);
    MessageContent content{texts.caption, texts.before, entry.flags};
    if (entry.takesArgument) content.text += argument;
    content.text += texts.after;
    return content;
  }
  return {win::InLanguage(language, L"Problemas", L"Error"),
          win::InLanguage(language, L"Não foi possível interpretar a mensagem: ",
                          L"The message could not be interpreted: ") +
              SignedDecimal(number),
          kError};
}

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

int ShowNumberedMessage(int number, const std::wstring& argument, win::Language language) {
  const MessageContent content = BuildMessage(number, argument, language);
  return MessageBoxW(GetActiveWindow(), content.text.c_str(), content.caption.c_str(),
                     content.flags);
}

}  // namespace quillspan
