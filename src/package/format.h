#pragma once
// The package that a stub carries behind its own program image:
//
//   offset 0         the stub's executable image, not interpreted
//   HeaderOffset     header
//                      DataStart            i32
//                      [tag]                u8 7, "version" (any case), version u8,
//                                           wait u8 only when version is 2 or 3
//                      RequiredBytes        i32 (version 3: i64)
//                      program to start     str ("nono": none)
//                      default folder       str (first character dropped when read)
//                      title                str
//   CatalogueStart   records until DataStart
//                      0 name:str size:i32 age:i32      a file of the current folder
//                                                       (version 3: size:i64)
//                      1 path:str                       a folder (relative, '\'-separated)
//                      any other byte                   skipped
//   DataStart        one zlib stream: every file body, in record order
//                    0-7 zero bytes, so the package's length is a multiple of 8
//                    (version 4: the stream's first part, the zero bytes, and the
//                    side-file table of side_files.h)
//   end - 4          trailer: HeaderOffset i32
//   end              a signature's certificate table, or the end of the file
//                    (signed_image.h)
//
// Integers are little-endian and signed, 32-bit (i32) or 64-bit (i64); str is a length byte
// (0-255) followed by that many bytes of ANSI text, no terminator. Ages are MS-DOS local
// times.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace quillspan {

inline constexpr std::uint8_t kTagLength = 7;
inline constexpr std::string_view kVersionTag = "version";
// The packer writes version 2, and version 3 only for content of 2 GiB or more: the same
// fields, with RequiredBytes and every file record's size 64-bit. Both carry the wait byte.
inline constexpr std::uint8_t kVersionWithWait = 2;
inline constexpr std::uint8_t kLargeVersion = 3;
// Version 4 is version 3 whose payload goes on in side files beside the package
// (side_files.h), written only by pack --split.
inline constexpr std::uint8_t kSplitVersion = 4;
constexpr bool CarriesWaitByte(std::uint8_t version) {
  return version >= kVersionWithWait && version <= kSplitVersion;
}
constexpr bool HasWideSizes(std::uint8_t version) {
  return version == kLargeVersion || version == kSplitVersion;
}
constexpr bool HasSideFiles(std::uint8_t version) { return version == kSplitVersion; }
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

// The largest RequiredBytes and file size of version 2 (and of every version before it),
// which are signed 32-bit; also the largest package a stub that does not declare version 3
// is given, since such a stub may count its offsets in 32 bits.
inline constexpr std::int64_t kMaxPackageSize = 0x7FFFFFFF;
// Version 3's sizes are signed 64-bit; their sum is held to this, so that no reader's
// arithmetic on it (a progress total plus one body) can overflow.
inline constexpr std::int64_t kMaxLargeTotal = std::int64_t(1) << 62;

// Windows refuses to start an image file of 4 GiB or more (ERROR_BAD_EXE_FORMAT), and an
// Authenticode signature appended behind the package must fit below that too (its table's
// offset and length are 32-bit). So one executable holds at most this much, the room of a
// signature with its certificate chain and a timestamp left free.
inline constexpr std::int64_t kSignatureRoom = std::int64_t(1) << 20;
inline constexpr std::int64_t kMaxExecutableSize = 0xFFFFFFFFLL - kSignatureRoom;

// The RT_RCDATA resource by which a stub declares the highest format version it reads,
// as decimal text ("3"). A stub without it reads version 2 at most.
inline constexpr char16_t kFormatMarkerName[] = u"QUILLSPAN_FORMAT";

}  // namespace quillspan
