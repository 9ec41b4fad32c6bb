#pragma once
// Packages of any shape for the engine's tests, made with the format's own writer and
// written to a real file that the engine opens by path.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "package/package_header.h"
#include "package/package_writer.h"

namespace quillspan::test {

// 2024-03-05 13:07:08, local time.
inline constexpr std::int32_t kAge = 0x586568E4;

class TestPackage {
 public:
  TestPackage();
  StoredHeader header;  // RequiredBytes is filled from the bodies; set FormatVersion first
  std::optional<std::int32_t> dataStart;    // replaces the DataStart the writer works out
  std::optional<std::size_t> corruptAt;     // flips one byte of the compressed payload
  std::optional<std::size_t> payloadCutTo;  // keeps only this many compressed bytes
  int level = 9;                            // of the payload's deflate (0: stored blocks)
  bool breakSecondBlock = false;            // see BreakSecondStoredBlock; needs level 0

  TestPackage& Folder(std::string_view path);
  TestPackage& File(std::string_view name, std::string_view body, std::int32_t age = kAge);
  // A file record whose size is not that of the body that follows (or of none).
  TestPackage& Record(std::string_view name, std::int64_t size, std::int32_t age = kAge);
  TestPackage& Body(std::string_view body);
  TestPackage& RawCatalogue(std::string_view bytes);

  std::string Bytes() const;
  // Writes the package to path and returns its header as the stub reads it.
  PackageHeader WriteTo(const std::wstring& path) const;

 private:
  std::string catalogue_;
  std::string bodies_;
};

// A payload of stored blocks (level 0) with the second block's length check broken:
// inflate refuses the data there, after handing out the first block's bytes. (A changed
// byte inside stored data would show only in the check value at the end.)
std::string BreakSecondStoredBlock(std::string payload);

// Bytes that deflate does not shrink: a large body gives many refills of the input.
std::string NoiseBytes(std::size_t size, std::uint32_t seed = 1);

}  // namespace quillspan::test
