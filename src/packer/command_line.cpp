/*
 * Turns the words after the program name into a Command: the filled options of one subcommand, or
 * a HelpRequest holding a help text. ParseCommandLine picks the subcommand by its first word and
 * hands the rest to ParsePack or ParseReader. These register handlers with an Arguments object,
 * whose Parse calls them as the options come, so the options struct fills up during the walk. What
 * depends on several options, or on the number of positional arguments, is checked only after the
 * walk. A mistake in the command line is thrown as UsageError; nothing is printed here.
 */
#include "command_line.h"

#include <charconv>
#include <functional>
#include <map>

#include "exit_status.h"
#include "packer_error.h"

namespace quillspan::packer {
namespace {

const char kGeneralHelp[] =
    "uso: quillspan COMANDO [opções]\n"
    "\n"
    "Comandos:\n"
    "  pack     empacota uma pasta num executável autoextraível\n"
    "  list     mostra o cabeçalho e o catálogo de um pacote\n"
    "  verify   descomprime tudo e confere tamanhos e a soma de verificação\n"
    "  extract  extrai um pacote numa pasta, sem janelas\n"
    "\n"
    "\"quillspan COMANDO --help\" explica cada comando.\n";

// Defaults and ranges are plain text here and are not derived from the code. A change to the range
// of --level in ParsePack, for instance, must be repeated in this text by hand.
const char kPackHelp[] =
    "uso: quillspan pack PASTA -o SAÍDA.exe --title TEXTO [opções]\n"
    "\n"
    "Empacota PASTA (arquivos, subpastas e pastas vazias) num executável autoextraível.\n"
    "Os nomes vão em ordem dos seus bytes em UTF-8, de modo que a mesma pasta dá sempre os\n"
    "mesmos bytes; as datas são as de modificação, em hora local do MS-DOS.\n"
    "\n"
    "  -o, --output ARQUIVO     o pacote a criar (substitui um arquivo existente)\n"
    "  --title TEXTO            o título mostrado ao usuário\n"
    "  --run CAMINHO            arquivo de PASTA a executar depois da extração, relativo a\n"
    "                           ela (separado por \\ ou /; maiúsculas como estão na pasta)\n"
    "  --wait                   esperar o programa terminar e oferecer a remoção dos arquivos\n"
    "  --default-folder NOME    nome de pasta sugerido, gravado como \\NOME\\\n"
    "  --level N                nível de compressão de 0 a 9 (padrão 9)\n"
    "  --threads N              quantas linhas de execução comprimem ao mesmo tempo (padrão:\n"
    "                           uma por núcleo); o pacote sai igual com qualquer número\n"
    "  --codepage N             página de código ANSI dos nomes e textos (padrão 1252)\n"
    "  --arch x86|x64           the processor of the built-in extractor: x86 (the default)\n"
    "                           runs on every Windows, x64 on 64-bit Windows only\n"
    "  --stub ARQUIVO           usa outra imagem do programa extrator\n"
    "  --icon FILE.ico          the icon Explorer shows for the package (PNG or bitmap\n"
    "                           images; 16, 32 and 48 pixels are the sizes it uses most)\n"
    "  --product-name TEXT      the product named in the package's properties (also its\n"
    "                           file description, the name Task Manager shows)\n"
    "  --product-version TEXT   the product's version; a numeric one (1.2, 1.2.3.4) also\n"
    "                           gives the file and product version numbers\n"
    "  --company TEXT           the company named in the package's properties\n"
    "                           (with any of these three, the version resource holds only\n"
    "                           what they give)\n"
    "  --help                   mostra esta ajuda\n";

const char kListHelp[] =
    "uso: quillspan list PACOTE [--codepage N] [--json]\n"
    "\n"
    "Mostra os campos do cabeçalho e o catálogo (pasta, nome, tamanho, data).\n"
    "\n"
    "  --codepage N   página de código dos nomes (padrão 1252)\n"
    "  --json         escreve na saída padrão um só documento JSON, em UTF-8: os campos\n"
    "                 do cabeçalho, as posições das partes do pacote, as pastas e, para\n"
    "                 cada arquivo, pasta, nome, tamanho, data (ISO 8601, hora local; null\n"
    "                 quando não é uma data válida) e o valor MS-DOS da data. Com um erro,\n"
    "                 a saída padrão fica vazia e o motivo vai para a saída de erros.\n"
    "  --help         mostra esta ajuda\n";

const char kVerifyHelp[] =
    "uso: quillspan verify PACOTE [--codepage N] [--json]\n"
    "\n"
    "Lê o cabeçalho e o catálogo, descomprime todos os arquivos e confere que cada um vem\n"
    "inteiro, que os dados terminam exatamente antes do marcador final com a soma Adler-32\n"
    "certa e que o espaço necessário é a soma dos tamanhos. Sai com 0 quando está tudo\n"
    "certo e com 1 e o motivo quando não.\n"
    "\n"
    "  --codepage N   página de código dos nomes (padrão 1252)\n"
    "  --json         escreve na saída padrão um só documento JSON, em UTF-8: o mesmo de\n"
    "                 \"list --json\", com o resultado de cada arquivo (\"ok\"; \"error\" e o\n"
    "                 motivo; \"unchecked\" depois de um erro) e o do pacote. Um pacote\n"
    "                 danificado ainda sai com 1 e o motivo vai também para a saída de\n"
    "                 erros; quando o cabeçalho ou o catálogo não podem ser lidos, ou a\n"
    "                 leitura do arquivo falha, a saída padrão fica vazia.\n"
    "  --help         mostra esta ajuda\n";

const char kExtractHelp[] =
    "uso: quillspan extract PACOTE PASTA [--codepage N]\n"
    "\n"
    "Extrai o pacote em PASTA (criada se preciso), com as datas de modificação guardadas.\n"
    "Recusa qualquer caminho do catálogo que sairia de PASTA.\n"
    "\n"
    "  --codepage N   página de código dos nomes (padrão 1252)\n"
    "  --help         mostra esta ajuda\n";

// The exit statuses are appended when help is asked for, so the texts above end with a newline and
// do not list the statuses themselves.
HelpRequest Help(const char* text) { return HelpRequest{text + ExitStatusHelp()}; }

// More threads than this would only hold more blocks in memory.
constexpr int kMaxThreads = 256;

// Reads the whole text as a decimal int within low and high, both included. The option name serves
// only the error message.
int ParseNumber(const std::string& option, const std::string& text, int low, int high) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first character that does not fit, so the end pointer must be compared
  // too: "12x" yields 12 but stops before the x and is refused. An empty text, a leading space or
  // "+5" gives an error code, and so does a number too large for int.
  if (error != std::errc() || end != text.data() + text.size() || value < low || value > high) {
    throw UsageError(option + " espera um número de " + std::to_string(low) + " a " +
                     std::to_string(high) + ", não \"" + text + "\"");
  }
  return value;
}

// The lower bound of 1 refuses 0 and negative numbers, so the cast to unsigned cannot change the
// value.
unsigned ParseCodePage(const std::string& text) {
  return static_cast<unsigned>(ParseNumber("--codepage", text, 1, 65535));
}

// Walks the arguments of one subcommand: options with a value (as "--x v" or "--x=v"),
// flags, and positional arguments.
class Arguments {
 public:
  using ValueHandler = std::function<void(const std::string&)>;

  // Each name gets its own copy of the handler. Handlers that capture by reference still write to
  // the same variables, so "-o" and "--output" act as one option, and those variables must be
  // alive when Parse runs.
  void Value(std::initializer_list<const char*> names, ValueHandler handler) {
    for (const char* name : names) values_[name] = handler;
  }
  void Flag(const char* name, std::function<void()> handler) { flags_[name] = std::move(handler); }

  // Returns the positional arguments, or nothing when --help was asked.
  std::optional<std::vector<std::string>> Parse(const std::vector<std::string>& args) {
    std::vector<std::string> positional;
    // An index rather than a range loop, because an option may also consume the argument after it.
    for (std::size_t i = 0; i < args.size(); ++i) {
      const std::string& arg = args[i];
      // Stops at once, so later arguments are not looked at, but a mistake before it is still
      // thrown first. A "--help" standing where an option expects its value is taken as that value
      // and never gets here.
      if (arg == "--help" || arg == "-h") return std::nullopt;
      // An empty argument and a lone "-" count as positional. Anything else beginning with '-'
      // must match a registered name exactly.
      if (arg.size() < 2 || arg[0] != '-') {
        positional.push_back(arg);
        continue;
      }
      std::string name = arg;
      std::optional<std::string> inlineValue;
      // Only long options are split, and at the first '=': "--title=a=b" gives the value "a=b",
      // and "--title=" gives an empty value, which is not the same as none. "-o=x" stays whole and
      // is then an unknown option.
      if (const auto eq = arg.find('='); arg.starts_with("--") && eq != std::string::npos) {
        name = arg.substr(0, eq);
        inlineValue = arg.substr(eq + 1);
      }
      // A flag written with a value, such as "--wait=1", fails this test, is not found among the
      // values either, and ends as an unknown option.
      if (auto flag = flags_.find(name); flag != flags_.end() && !inlineValue) {
        flag->second();
      } else if (auto value = values_.find(name); value != values_.end()) {
        if (!inlineValue && i + 1 >= args.size()) throw UsageError(name + " precisa de um valor");
        // The increment makes the loop skip the value, so it may itself begin with '-' without
        // being read as an option.
        value->second(inlineValue ? *inlineValue : args[++i]);
      } else {
        throw UsageError("opção desconhecida: " + arg);
      }
    }
    return positional;
  }

 private:
  std::map<std::string, ValueHandler> values_;
  std::map<std::string, std::function<void()>> flags_;
};

// Once this returns, indexes below count are valid, which the callers rely on. With too many
// arguments, the first surplus one is named.
void ExpectPositional(const std::vector<std::string>& positional, std::size_t count,
                      const char* what) {
  if (positional.size() < count) throw UsageError(std::string("falta ") + what);
  if (positional.size() > count) throw UsageError("argumento a mais: " + positional[count]);
}

Command ParsePack(const std::vector<std::string>& args) {
  PackOptions o;
  bool haveOutput = false, haveTitle = false;
  Arguments a;
  // The assignments overwrite, so when an option is repeated the last one wins.
  a.Value({"-o", "--output"}, [&](const std::string& v) { o.output = v, haveOutput = true; });
  a.Value({"--title"}, [&](const std::string& v) { o.title = v, haveTitle = true; });
  a.Value({"--run"}, [&](const std::string& v) { o.run = v; });
  a.Flag("--wait", [&] { o.wait = true; });
  a.Value({"--default-folder"}, [&](const std::string& v) { o.defaultFolder = v; });
  a.Value({"--level"}, [&](const std::string& v) { o.level = ParseNumber("--level", v, 0, 9); });
  // 0 is refused; the default number of threads is had by leaving the option out.
  a.Value({"--threads"}, [&](const std::string& v) {
    o.threads = static_cast<unsigned>(ParseNumber("--threads", v, 1, kMaxThreads));
  });
  a.Value({"--codepage"}, [&](const std::string& v) { o.codePage = ParseCodePage(v); });
  a.Value({"--arch"}, [&](const std::string& v) {
    const auto architecture = ArchitectureNamed(v);
    if (!architecture) throw UsageError("--arch expects x86 or x64, not \"" + v + "\"");
    o.architecture = *architecture;
  });
  a.Value({"--stub"}, [&](const std::string& v) { o.stub = v; });
  a.Value({"--icon"}, [&](const std::string& v) { o.icon = v; });
  a.Value({"--product-name"}, [&](const std::string& v) { o.productName = v; });
  a.Value({"--product-version"}, [&](const std::string& v) { o.productVersion = v; });
  a.Value({"--company"}, [&](const std::string& v) { o.company = v; });
  const auto positional = a.Parse(args);
  // Comes before the checks for what is required, so that "pack --help" works without a folder, an
  // output or a title.
  if (!positional) return Help(kPackHelp);
  ExpectPositional(*positional, 1, "a PASTA a empacotar");
  o.input = (*positional)[0];
  if (!haveOutput || o.output.empty()) throw UsageError("falta -o SAÍDA.exe");
  // Only a missing title is refused: an empty one, as in --title "", passes, whereas an empty
  // output does not.
  if (!haveTitle) throw UsageError("falta --title TEXTO");
  // Checked after the walk, so --wait may come before --run.
  if (o.wait && !o.run) throw UsageError("--wait só faz sentido com --run");
  // Given but empty differs from not given: "--run=" sets the optional to an empty string, which
  // passes the check above and is caught here.
  if (o.run && o.run->empty()) throw UsageError("--run precisa de um caminho");
  if (o.defaultFolder && o.defaultFolder->empty())
    throw UsageError("--default-folder precisa de um nome");
  return o;
}

// Shared by the subcommands that read a package. The count must be 2 for ExtractOptions, whose
// second argument is read as the destination.
template <class Options>
Command ParseReader(const std::vector<std::string>& args, const char* help, std::size_t count) {
  Options o;
  Arguments a;
  a.Value({"--codepage"}, [&](const std::string& v) { o.codePage = ParseCodePage(v); });
  // Decided at compile time: for an options type without a json member the flag is not registered,
  // and --json is reported as unknown.
  if constexpr (requires { o.json; }) a.Flag("--json", [&] { o.json = true; });
  const auto positional = a.Parse(args);
  if (!positional) return Help(help);
  ExpectPositional(*positional, count, count == 1 ? "o PACOTE" : "o PACOTE e a PASTA");
  o.package = (*positional)[0];
  if constexpr (std::is_same_v<Options, ExtractOptions>) o.destination = (*positional)[1];
  return o;
}

}  // namespace

// Expects the arguments without the program name. The first must be the subcommand, spelled
// exactly, so options cannot come before it.
Command ParseCommandLine(const std::vector<std::string>& args) {
  if (args.empty()) throw UsageError("falta o comando (pack, list, verify ou extract)");
  const std::string& command = args[0];
  const std::vector<std::string> rest(args.begin() + 1, args.end());
  // Whatever follows is ignored here: "help pack" shows the general help, "pack --help" that of
  // pack.
  if (command == "--help" || command == "-h" || command == "help") return Help(kGeneralHelp);
  if (command == "pack") return ParsePack(rest);
  if (command == "list") return ParseReader<ListOptions>(rest, kListHelp, 1);
  if (command == "verify") return ParseReader<VerifyOptions>(rest, kVerifyHelp, 1);
  if (command == "extract") return ParseReader<ExtractOptions>(rest, kExtractHelp, 2);
  throw UsageError("comando desconhecido: " + command);
}

}  // namespace quillspan::packer
