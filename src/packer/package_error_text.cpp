#include "package_error_text.h"

namespace quillspan::packer {
namespace {

std::string TruncatedText(const TruncatedPackageError& error) {
  using Cause = TruncatedPackageError::Cause;
  using Region = TruncatedPackageError::Region;
  switch (error.GetCause()) {
    case Cause::FileTooShort:
      return "o arquivo é curto demais para ter o marcador final de um pacote";
    case Cause::TrailerBeforeStart:
      return "o marcador final aponta para antes do início do arquivo";
    case Cause::EndsInside:
      break;
  }
  const char* region = error.GetRegion() == Region::Trailer  ? "marcador final"
                       : error.GetRegion() == Region::Header ? "cabeçalho"
                                                             : "catálogo";
  return std::string("o arquivo termina no meio do ") + region + " do pacote";
}

std::string ZlibText(const ZlibError& error) {
  switch (error.GetStage()) {
    case ZlibError::Stage::StartInflate:
      return "o zlib não pôde ser iniciado";
    case ZlibError::Stage::StartDeflate:
      return "o zlib não pôde ser iniciado para comprimir";
    case ZlibError::Stage::Deflate:
      return "a compressão do zlib falhou";
    case ZlibError::Stage::Inflate:
      break;
  }
  const std::string zlib = error.ZlibMessage();
  return "dados comprimidos inválidos: " + (zlib.empty() ? std::string("erro do zlib") : zlib);
}

}  // namespace

std::string PackageErrorText(const PackageError& error) {
  if (dynamic_cast<const NotAPackageError*>(&error)) return "o arquivo não é um pacote Quillspan";
  if (const auto* e = dynamic_cast<const TruncatedPackageError*>(&error)) return TruncatedText(*e);
  if (const auto* e = dynamic_cast<const ZlibError*>(&error)) return ZlibText(*e);
  if (dynamic_cast<const PayloadCutOffError*>(&error))
    return "O arquivo comprimido está corrompido.";
  if (dynamic_cast<const PayloadTooLongError*>(&error)) {
    return "os dados comprimidos têm mais bytes do que o catálogo diz";
  }
  if (dynamic_cast<const TextTooLongError*>(&error)) return "um texto passa de 255 bytes";
  return error.what();
}

std::string PackageFailureText(const PackageError& error) {
  if (dynamic_cast<const NotAPackageError*>(&error)) return PackageErrorText(error);
  return "o pacote está danificado: " + PackageErrorText(error);
}

}  // namespace quillspan::packer
