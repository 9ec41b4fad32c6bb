#include "extract/package_reading.h"

#include "extract/message_numbers.h"
#include "extract/package_file.h"
#include "extract/screen.h"

namespace quillspan {

bool ReadPackageHeader(Screen& screen, PackageHeader& header) {
  try {
    PackageFile package(header.ExePath);
    ParsePackageHeader(package, header);
    return true;
  } catch (...) {
    // The file is closed by now; only then is the user told.
  }
  screen.ShowMessage(message::kFileProblem, header.ExePath);
  return false;
}

}  // namespace quillspan
