#pragma once
// Packages for the journeys: folders of files packed by the real packer (the Windows
// build of `quillspan pack`), and the few shapes the packer refuses to make, assembled
// with the format's writer behind the real stub.
#include <string>
#include <string_view>
#include <vector>

namespace quillspan::e2e {

struct TreeFile {
  std::wstring path;  // relative, '\'-separated
  std::string bytes;
};

// Writes the files (and the folders they need) under root. Files that stand for what a
// user had before get an old time (2001), so they never pass for a packaged file.
enum class FileAge { Now, Old };
void MakeTree(const std::wstring& root, const std::vector<TreeFile>& files,
              FileAge age = FileAge::Now);

struct PackOptions {
  std::wstring title;
  std::wstring run;  // empty: no program
  bool wait = false;
  int level = 9;
  std::wstring defaultFolder;  // empty: none
  // The executable's own icon and version resource; empty: not set.
  std::wstring icon;
  std::wstring productName;
  std::wstring productVersion;
  std::wstring company;
  std::wstring language;  // pt-BR, en or auto; empty: not given (the default, pt-BR)
  std::wstring split;     // --split SIZE; empty: one package file
};

// The stub the journeys run: QUILLSPAN_E2E_ARCH=x86 picks the x86 one, anything else the
// x64 one; CTest runs every journey once with each.
bool RunsX86Stub();

// `quillspan pack folder -o output --arch ... --title ...`; fails the test when the packer
// does.
void Pack(const std::wstring& folder, const std::wstring& output, const PackOptions& options);

// A package of one root file whose header names `program`, which the package does not hold.
void AssembleWithMissingProgram(const std::wstring& output, std::string_view title,
                                std::string_view program, const TreeFile& file);

// A package of catalogue records as they stand, for the shapes the packer refuses to make:
// each entry is a folder record (bytes unused) or a file record of the folder before it.
struct CatalogueRecord {
  bool folder;
  std::wstring path;  // a folder's path, or a file's name
  std::string bytes;  // a file's body
};
// keptShare: how much of the payload's length stays (the trailer still at the end), as
// a damaged download would have it.
void AssembleRecords(const std::wstring& output, std::string_view title,
                     const std::vector<CatalogueRecord>& records, double keptShare = 1.0);

// A package of root files whose payload keeps only keptShare of its length.
void AssembleWithCutPayload(const std::wstring& output, std::string_view title,
                            const std::vector<TreeFile>& files, double keptShare);

// Flips one bit of the check value that ends the package's zlib stream, just before the
// trailer: every body inflates as packed, and only the end of the stream tells.
void BreakCheckValue(const std::wstring& package);

// The stub the journeys run, alone, with nothing behind it.
std::wstring StubPath();
// The probe program of the launch tests (see tests/support/probe_report.h).
std::wstring ProbePath();
std::string ProbeBytes();
// The probe with a manifest that asks for administrator rights (requireAdministrator).
std::string AdminProbeBytes();

// Bytes that deflate hardly shrinks, so that a body takes many payload refills.
std::string NoiseBytes(std::size_t size, unsigned seed);

}  // namespace quillspan::e2e
