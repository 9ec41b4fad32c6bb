#include "packer/read/package_error_text.h"

#include <optional>
#include <string_view>

#include "packer/i18n/text_format.h"
#include "packer/i18n/translation.h"

namespace quillspan::packer {
namespace {

const char* TruncatedText(const TruncatedPackageError& error) {
  using Cause = TruncatedPackageError::Cause;
  using Region = TruncatedPackageError::Region;
  switch (error.GetCause()) {
    case Cause::FileTooShort:
      return Translate("the file is too short to hold the trailer of a package");
    case Cause::TrailerBeforeStart:
      return Translate("the trailer points before the start of the file");
    case Cause::EndsInside:
      break;
  }
  switch (error.GetRegion()) {
    case Region::Trailer:
      return Translate("the file ends in the middle of the package trailer");
    case Region::Header:
      return Translate("the file ends in the middle of the package header");
    case Region::Catalogue:
      break;
  }
  return Translate("the file ends in the middle of the package catalogue");
}

// zlib's own texts of a fault (and ISA-L's, given zlib's words in stream_inflater.cpp), for
// the catalogue: they are looked up by their English.
[[maybe_unused]] constexpr const char* kZlibFaults[] = {
    N_("invalid block type"),
    N_("invalid stored block lengths"),
    N_("too many length or distance symbols"),
    N_("invalid code lengths set"),
    N_("invalid bit length repeat"),
    N_("invalid code -- missing end-of-block"),
    N_("invalid literal/lengths set"),
    N_("invalid distances set"),
    N_("invalid literal/length code"),
    N_("invalid distance code"),
    N_("invalid distance too far back"),
    N_("incorrect header check"),
    N_("unknown compression method"),
    N_("invalid window size"),
    N_("incorrect data check"),
    N_("need dictionary"),
    N_("invalid code"),
};

std::string ZlibText(const ZlibError& error) {
  switch (error.GetStage()) {
    case ZlibError::Stage::StartInflate:
      return Translate("zlib could not be started");
    case ZlibError::Stage::StartDeflate:
      return Translate("zlib could not be started for compression");
    case ZlibError::Stage::Deflate:
      return Translate("zlib compression failed");
    case ZlibError::Stage::Inflate:
      break;
  }
  const std::string zlib = error.ZlibMessage();
  return Format(Translate("invalid compressed data: %s"),
                zlib.empty() ? Translate("zlib error") : Translate(zlib.c_str()));
}

}  // namespace

std::string PackageErrorText(const PackageError& error) {
  if (dynamic_cast<const NotAPackageError*>(&error))
    return Translate("the file is not a Quillspan package");
  if (const auto* e = dynamic_cast<const TruncatedPackageError*>(&error)) return TruncatedText(*e);
  if (const auto* e = dynamic_cast<const ZlibError*>(&error)) return ZlibText(*e);
  if (dynamic_cast<const PayloadCutOffError*>(&error))
    return Translate("The compressed file is corrupt.");
  if (dynamic_cast<const PayloadTooLongError*>(&error)) {
    return Translate("the compressed data has more bytes than the catalogue says");
  }
  if (dynamic_cast<const TextTooLongError*>(&error))
    return Translate("a text is longer than 255 bytes");
  // The library's other texts are in the catalogue too (po/CMakeLists.txt takes them from
  // src/package), so one that is found there comes out translated.
  return Translate(error.what());
}

std::string PackageFailureText(const PackageError& error) {
  if (dynamic_cast<const NotAPackageError*>(&error)) return PackageErrorText(error);
  return Format(Translate("the package is damaged: %s"), PackageErrorText(error));
}

namespace {

// The faults of a file whose end is missing: its last bytes are no longer the trailer, or
// it stops inside a part the trailer points at. Told in words of the file, not its parts.
std::optional<std::string> CutOffText(const PackageError& error) {
  if (const auto* e = dynamic_cast<const TruncatedPackageError*>(&error)) {
    using Region = TruncatedPackageError::Region;
    if (e->GetCause() == TruncatedPackageError::Cause::EndsInside) {
      switch (e->GetRegion()) {
        case Region::Header:
          return Translate("it ends in the middle of its header");
        case Region::Catalogue:
          return Translate("it ends in the middle of its list of files");
        case Region::Trailer:
          break;
      }
    }
    return Translate("its last bytes are missing");
  }
  // package_header.cpp's texts, when the last bytes point nowhere a header could be, or at
  // a header whose data would not fit between it and the end: what a file cut short gives,
  // its last bytes now some of its compressed data.
  const std::string_view what = error.what();
  if (what == "the trailer points outside the package") {
    return Translate(
        "its last bytes do not lead to its header, as when the end of the file "
        "is missing or was overwritten");
  }
  if (what == "the payload would begin inside the header or before it" ||
      what == "the payload would begin at or behind the trailer") {
    return Translate(
        "its header does not fit the length of the file, as when the end of the "
        "file is missing or was overwritten");
  }
  return std::nullopt;
}

}  // namespace

std::string PackageFailureText(const PackageError& error, const std::string& package) {
  if (dynamic_cast<const NotAPackageError*>(&error))
    return Format(Translate("the file \"%s\" is not a Quillspan package"), package);
  // A file cut short shows as any of these faults, its last bytes now some of its data:
  // each is told as damage or a missing end, with what to do, then what was found.
  return Format(Translate("the package \"%s\" is damaged or incomplete: %s; copy or download "
                          "it again"),
                package, CutOffText(error).value_or(PackageErrorText(error)));
}

void RethrowNamingPackage(const std::string& package) {
  try {
    throw;
  } catch (const PackageError& e) {
    throw DamagedPackageError(PackageFailureText(e, package));
  } catch (const DamagedPackageError& e) {
    throw DamagedPackageError(Format(Translate("%s: %s"), package, e.what()));
  } catch (const ReadError& e) {
    throw InputError(Format(Translate("%s: read error: %s"), package, Translate(e.what())));
  }
}

}  // namespace quillspan::packer
