#include "exit_status.h"

#include <iterator>

namespace quillspan::packer {
namespace {

struct ExitStatusRow {
  Failure failure;
  int status;
  const char* meaning;  // for the help
};

constexpr ExitStatusRow kExitStatuses[] = {
    {Failure::DamagedPackage, 1, "o arquivo não é um pacote, ou o pacote está danificado"},
    {Failure::Usage, 2, "erro de uso: a linha de comando está errada"},
    {Failure::Input, 3,
     "erro de entrada: pasta ou arquivo que falta ou não pode ser lido, nome que a\n"
     "       página de código não guarda, pacote grande demais"},
    {Failure::Output, 4, "erro de gravação: a saída não pode ser gravada, disco cheio"},
    {Failure::Internal, 5, "falha interna: memória insuficiente"},
};

}  // namespace

int ExitStatusFor(Failure failure) {
  for (const ExitStatusRow& row : kExitStatuses) {
    if (row.failure == failure) return row.status;
  }
  // A kind without a row gets 5, the internal failure.
  return std::prev(std::end(kExitStatuses))->status;
}

std::string ExitStatusHelp() {
  std::string text = "\nEstado de saída:\n  " + std::to_string(kExitSuccess) + "    sucesso\n";
  for (const ExitStatusRow& row : kExitStatuses) {
    text += "  " + std::to_string(row.status) + "    " + row.meaning + "\n";
  }
  return text;
}

}  // namespace quillspan::packer
