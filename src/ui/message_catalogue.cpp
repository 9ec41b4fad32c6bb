#include "ui/message_catalogue.h"

#include "win/text.h"

namespace quillspan {
namespace {

// A message in one language is its caption, then the text before the argument, then the
// text after it, in one string, each piece ended by a NUL; when `takesArgument` is false the
// argument is ignored. One string a language (not three) and UTF-8 (not UTF-16) keep the
// table small in the stub; the pieces are widened when a message is built. The line break
// inside the pieces is LF then CR ("\n\r"), in that order, as these texts have always been
// shown; never CR LF.
struct Entry {
  int number;
  bool takesArgument;
  UINT flags;
  const char* portuguese;
  const char* english;
};

constexpr UINT kError = MB_OK | MB_ICONERROR;

constexpr Entry kEntries[] = {
    {message::kConfirmFolder, false, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2,
     "Atenção"
     "\0"
     "Por favor, confirme a pasta de instalação.\n\rProsseguir?"
     "\0"
     "",
     "Warning"
     "\0"
     "Please confirm the installation folder.\n\rProceed?"
     "\0"
     ""},
    {message::kFreeSpace, true, MB_YESNO | MB_ICONERROR | MB_DEFBUTTON2,
     "Problemas"
     "\0"
     "São necessários \""
     "\0"
     " Kbytes\" livres de HD para descomprimir o programa.\n\r"
     "O dispositivo escolhido parece não possuir esse espaço.\n\rContinuar mesmo assim?",
     "Error"
     "\0"
     "Extracting the program needs \""
     "\0"
     " KB\" of free disk space.\n\r"
     "The chosen drive does not seem to have that much space.\n\rContinue anyway?"},
    {message::kFolderExists, true, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON1,
     "Atenção"
     "\0"
     "A pasta \""
     "\0"
     "\"já existe.\n\rContinuar?",
     "Warning"
     "\0"
     "The folder \""
     "\0"
     "\" already exists.\n\rContinue?"},
    {message::kFileProblem, true, kError,
     "Problemas"
     "\0"
     "O arquivo \""
     "\0"
     "\"\n\rapresentou problemas.",
     "Error"
     "\0"
     "There was a problem with the file\n\r\""
     "\0"
     "\"."},
    {message::kReadOnlyFolder, true, kError,
     "Atenção!"
     "\0"
     "A pasta \""
     "\0"
     "\"\n\ré somente de leitura.",
     "Warning!"
     "\0"
     "The folder \""
     "\0"
     "\"\n\ris read-only."},
    {message::kFolderMissing, true, MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON1,
     "Atenção!"
     "\0"
     "A(s) pasta(s) \""
     "\0"
     "\"\n\rnão existe(m) ainda.\n\rPode-se criá-la(s)?",
     "Warning!"
     "\0"
     "The folder \""
     "\0"
     "\"\n\rdoes not exist yet.\n\rCreate it?"},
    {message::kFolderNotCreated, true, kError,
     "Problemas"
     "\0"
     "A pasta \""
     "\0"
     "\"\n\rnão pode ser criada.",
     "Error"
     "\0"
     "The folder \""
     "\0"
     "\"\n\rcould not be created."},
    {message::kCopyProblem, false, kError,
     "Problemas"
     "\0"
     "Ocorreu algum problema durante a cópia."
     "\0"
     "",
     "Error"
     "\0"
     "A problem occurred while copying the files."
     "\0"
     ""},
    {message::kFileCopyProblem, true, kError,
     "Problemas"
     "\0"
     "Ocorreu algum problema durante a cópia de\n\r\""
     "\0"
     "\"",
     "Error"
     "\0"
     "A problem occurred while copying\n\r\""
     "\0"
     "\"."},
    {message::kSideFileProblem, true, kError,
     "Problemas"
     "\0"
     "O arquivo complementar do pacote\n\r\""
     "\0"
     "\"\n\restá faltando ou danificado. Copie-o de novo para a pasta do pacote.",
     "Error"
     "\0"
     "The package's side file\n\r\""
     "\0"
     "\"\n\ris missing or damaged. Copy it again into the package's folder."},
    {message::kNoMemoryToStart, true, kError,
     "Problemas"
     "\0"
     "Não há recursos suficientes para executar o \""
     "\0"
     "\"\n\rTente fechar outros programas em andamento.",
     "Error"
     "\0"
     "There are not enough system resources to run \""
     "\0"
     "\".\n\rTry closing other programs that are running."},
    {message::kProgramNotFound, true, kError,
     "Problemas"
     "\0"
     "Não encontrou-se o arquivo \""
     "\0"
     "\"\n\rCertifique-se de que o CD é o correto.",
     "Error"
     "\0"
     "The file \""
     "\0"
     "\" was not found.\n\rMake sure this is the right CD."},
    {message::kProgramDamaged, true, kError,
     "Problemas"
     "\0"
     "O arquivo \""
     "\0"
     "\" parece estar corrompido.",
     "Error"
     "\0"
     "The file \""
     "\0"
     "\" seems to be corrupt."},
    {message::kProgramInUse, true, kError,
     "Problemas"
     "\0"
     "O arquivo \""
     "\0"
     "\" está sendo usado exclusivamente por outro programa.",
     "Error"
     "\0"
     "The file \""
     "\0"
     "\" is being used by another program."},
    {message::kSuccess, true, MB_OK | MB_ICONINFORMATION,
     "Sucesso"
     "\0"
     "Descompressão bem sucedida de \n\r\""
     "\0"
     "\".",
     "Success"
     "\0"
     "Successfully extracted\n\r\""
     "\0"
     "\"."},
    {message::kConfirmQuitWhileWaiting, false, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2,
     "Continuar?"
     "\0"
     "O encerramento deste programa agora, impedirá completamente a destruição automática "
     "dos arquivos temporários recém-descomprimidos.\n\rContinuar com o encerramento?"
     "\0"
     "",
     "Continue?"
     "\0"
     "If this program is closed now, the temporary files it has just extracted will not be "
     "deleted automatically.\n\rClose it anyway?"
     "\0"
     ""},
    {message::kOfferRemoval, true, MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON1,
     "Apagar arquivos"
     "\0"
     "Se você já terminou de usar \""
     "\0"
     "\", pode-se apagá-lo do HD.\n\rApagar? (sim ou não encerram o programa)",
     "Delete files"
     "\0"
     "If you have finished using \""
     "\0"
     "\", its files can be deleted from the disk.\n\rDelete them? (Yes or No ends the program)"},
    // The user said no to the system's consent prompt for a program that asks for
    // administrator rights: nothing is wrong with the file.
    {message::kPermissionRefused, true, MB_OK | MB_ICONWARNING,
     "Atenção"
     "\0"
     "O programa \""
     "\0"
     "\"\n\rnão foi iniciado porque a permissão para executá-lo foi negada.",
     "Warning"
     "\0"
     "The program \""
     "\0"
     "\"\n\rwas not started because permission to run it was refused."},
};

// Any other number: named in the text.
constexpr Entry kUnknownMessage{0, true, kError,
                                "Problemas"
                                "\0"
                                "Não foi possível interpretar a mensagem: "
                                "\0",
                                "Error"
                                "\0"
                                "The message could not be interpreted: "
                                "\0"};

// The three pieces of a message's string.
struct Pieces {
  std::string_view caption, before, after;
};
Pieces PiecesOf(const Entry& entry, win::Language language) {
  const char* text = language == win::Language::English ? entry.english : entry.portuguese;
  Pieces pieces;
  for (std::string_view* piece : {&pieces.caption, &pieces.before, &pieces.after}) {
    *piece = text;
    text += piece->size() + 1;
  }
  return pieces;
}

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

MessageContent BuildMessage(int number, std::wstring_view argument, win::Language language) {
  // An unknown number gives the default entry, whose argument is the number itself.
  const Entry* entry = &kUnknownMessage;
  for (const Entry& known : kEntries) {
    if (known.number == number) entry = &known;
  }
  const std::wstring numberText = entry == &kUnknownMessage ? SignedDecimal(number) : L"";
  if (entry == &kUnknownMessage) argument = numberText;
  const Pieces pieces = PiecesOf(*entry, language);
  MessageContent content{win::Utf8ToWide(pieces.caption), win::Utf8ToWide(pieces.before),
                         entry->flags};
  if (entry->takesArgument) content.text += argument;
  content.text += win::Utf8ToWide(pieces.after);
  return content;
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
    case ERROR_CANCELLED:
      return message::kPermissionRefused;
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
