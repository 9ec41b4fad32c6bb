#pragma once
// The four subcommands and what each takes. Each returns the exit status, prints its
// results on stdout and throws PackerError (or a package error) for the caller to report.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "packer/files/existing_files.h"
#include "packer/pack/stub_architecture.h"
#include "packer/pack/stub_resources.h"

namespace quillspan::packer {

struct PackOptions {
  std::string input;  // the folder to pack
  std::string output;
  std::string title;
  std::optional<std::string> run;  // relative to the folder, '\' or '/' separated
  bool wait = false;
  std::optional<std::string> defaultFolder;
  int level = 9;
  unsigned threads = 0;  // 0: one per core
  std::int64_t splitSize = 0;  // --split: 0 for one package file
  unsigned codePage = 1252;
  StubArchitecture architecture = StubArchitecture::X86;  // of the built-in stub
  std::optional<std::string> stub;  // a stub image instead of the built-in one
  // The packed executable's own icon and version resource (stub_resources.h).
  std::optional<std::string> icon;
  std::optional<std::string> productName;
  std::optional<std::string> productVersion;
  std::optional<std::string> company;
  std::vector<std::string> exclude;  // --exclude patterns (exclude_patterns.h)
  std::optional<std::string> mtime;  // the latest time stored (latest_time.h)
  std::optional<std::string> depfile;  // a Make-style dependency file to write (depfile.h)
  bool depfileForNinja = false;        // --depfile-for ninja: ';' in names is written too
  // Of the package's windows and messages (stub_resources.h). Without --language: auto
  // with the built-in stub (whose marker says auto already), a --stub as it is.
  std::optional<StubLanguage> language;
  bool json = false;   // one JSON document on stdout instead of the summary line
  bool quiet = false;  // nothing but errors: no progress bar, no summary line
};

struct ListOptions {
  std::string package;
  unsigned codePage = 1252;
  bool json = false;  // one JSON document on stdout instead of the text listing
};

struct VerifyOptions {
  std::string package;
  unsigned codePage = 1252;
  bool json = false;
  bool quiet = false;  // nothing but errors: the exit status says the rest
};

struct ExtractOptions {
  std::string package;
  std::string destination;
  unsigned codePage = 1252;
  ExistingFiles existing = ExistingFiles::Refuse;  // --overwrite, --skip-existing
  bool quiet = false;                              // nothing but errors
};

int RunPack(const PackOptions& options);
int RunList(const ListOptions& options);
int RunVerify(const VerifyOptions& options);
int RunExtract(const ExtractOptions& options);

}  // namespace quillspan::packer
