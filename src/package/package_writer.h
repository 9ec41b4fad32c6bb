#pragma once
// The writing side of the format (see format.h): used by the packer, and by tests to make
// packages of any shape, well-formed or not.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace quillspan {

// The header exactly as stored, before the reader's interpretation.
struct StoredHeader {
  std::int32_t DataStart = 0;
  bool Tagged = true;                            // write the tag and the version byte
  std::string TagText = std::string("version");  // 7 characters; tests vary the case
  std::uint8_t FormatVersion = 2;
  std::uint8_t WaitForProgram = 0;  // written only for versions 2 and 3
  std::int64_t RequiredBytes = 0;  // 32-bit but in version 3
  std::string Program = std::string("nono");  // "nono": no program
  std::string DefaultFolder;                  // stored as is; the reader drops its first character
  std::string Title;
};

void AppendInt32(std::string& out, std::int32_t value);
void AppendInt64(std::string& out, std::int64_t value);
// Throws PackageError past 255 bytes.
void AppendText(std::string& out, std::string_view text);

std::string EncodeHeader(const StoredHeader& header);
// The size takes 8 bytes in a package of version 3 (HasWideSizes), else 4.
std::string EncodeFileRecord(std::string_view name, std::int64_t size, std::int32_t age,
                             std::uint8_t formatVersion = 2);
std::string EncodeFolderRecord(std::string_view path);

// zlib-format compression, fed in pieces.
class Deflater {
 public:
  explicit Deflater(int level = 9);
  ~Deflater();
  Deflater(const Deflater&) = delete;
  Deflater& operator=(const Deflater&) = delete;
  void Write(const void* data, std::size_t size, std::string& out);
  void Finish(std::string& out);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

std::string Compress(std::string_view bodies, int level = 9);

// stub + header + catalogue + payload + trailer, with DataStart and the trailer worked
// out from where the pieces land.
std::string AssemblePackage(std::string_view stub, StoredHeader header, std::string_view catalogue,
                            std::string_view payload);

}  // namespace quillspan
