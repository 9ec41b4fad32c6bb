#pragma once
// The package that a stub carries behind its own program image:
//
//   offset 0         the stub's executable image, not interpreted
//   HeaderOffset     header
//                      DataStart            i32
//                      [tag]                u8 7, "version" (any case), version u8,
//                                           wait u8 only when version is 2
//                      RequiredBytes        i32
//                      program to start     str ("nono": none)
//                      default folder       str (first character dropped when read)
//                      title                str
//   CatalogueStart   records until DataStart
//                      0 name:str size:i32 age:i32      a file of the current folder
//                      1 path:str                       a folder (relative, '\'-separated)
//                      any other byte                   skipped
//   DataStart        one zlib stream: every file body, in record order
//                    0-7 zero bytes, so the package's length is a multiple of 8
//   end - 4          trailer: HeaderOffset i32
//   end              a signature's certificate table, or the end of the file
//                    (signed_image.h)
//
// Integers are little-endian and read as signed 32-bit; str is a length byte (0-255)
// followed by that many bytes of ANSI text, no terminator. Ages are MS-DOS local times.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace quillspan {

inline constexpr std::uint8_t kTagLength = 7;
inline constexpr std::string_view kVersionTag = "version";
// Only version 2 carries the wait byte; the packer writes version 2.
inline constexpr std::uint8_t kVersionWithWait = 2;
inline constexpr std::string_view kNoProgram = "nono";

inline constexpr std::uint8_t kFileRecord = 0;
inline constexpr std::uint8_t kFolderRecord = 1;

inline constexpr std::size_t kTrailerSize = 4;
// The packer pads packages to a multiple of this with zero bytes before the trailer, as
// Authenticode wants of a file before its certificate table; readers accept up to
// kPackageAlignment - 1 zero bytes between the end of the zlib stream and the trailer.
inline constexpr std::int64_t kPackageAlignment = 8;
inline constexpr std::size_t kMaxTextLength = 255;

// Compressed input is taken in pieces of this size; one progress notice per piece.
inline constexpr std::size_t kInputChunk = 65536;
// Bodies are moved in chunks of this size; a cancel is noticed after each chunk.
inline constexpr std::size_t kTransferChunk = 4096;

// Every offset and size is a signed 32-bit value, so a package stays below 2 GiB.
inline constexpr std::int64_t kMaxPackageSize = 0x7FFFFFFF;

}  // namespace quillspan
