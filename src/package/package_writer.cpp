/*
 * Turns header fields, catalogue records and file bodies into the bytes of a package. The Encode
 * functions build on the Append helpers, which write integers low byte first and texts behind a
 * length byte. Deflater keeps one zlib stream open across Write calls, and Finish must follow the
 * last of them to bring out what zlib still holds. AssemblePackage joins the finished pieces and
 * works out the two offsets.
 */
#include "package_writer.h"

#include <zlib.h>

#include <algorithm>

#include "errors.h"
#include "format.h"

namespace quillspan {

void AppendInt32(std::string& out, std::int32_t value) {
  const auto v = static_cast<std::uint32_t>(value);
  for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>((v >> shift) & 0xFF);
}

void AppendInt64(std::string& out, std::int64_t value) {
  const auto v = static_cast<std::uint64_t>(value);
  for (int shift = 0; shift < 64; shift += 8) out += static_cast<char>((v >> shift) & 0xFF);
}

// The length is checked before anything is appended, so a text that is too long leaves out as it
// was.
void AppendText(std::string& out, std::string_view text) {
  if (text.size() > kMaxTextLength) throw TextTooLongError();
  out += static_cast<char>(text.size());
  out += text;
}

std::string EncodeHeader(const StoredHeader& h) {
  std::string out;
  AppendInt32(out, h.DataStart);
  if (h.Tagged) {
    out += static_cast<char>(kTagLength);
    out += h.TagText.substr(0, kTagLength);
    out += static_cast<char>(h.FormatVersion);
    if (CarriesWaitByte(h.FormatVersion)) out += static_cast<char>(h.WaitForProgram);
  }
  if (h.Tagged && HasWideSizes(h.FormatVersion)) {
    AppendInt64(out, h.RequiredBytes);
  } else {
    AppendInt32(out, static_cast<std::int32_t>(h.RequiredBytes));
  }
  AppendText(out, h.Program);
  AppendText(out, h.DefaultFolder);
  AppendText(out, h.Title);
  return out;
}

std::string EncodeFileRecord(std::string_view name, std::int64_t size, std::int32_t age,
                             std::uint8_t formatVersion) {
  std::string out(1, static_cast<char>(kFileRecord));
  AppendText(out, name);
  if (HasWideSizes(formatVersion)) {
    AppendInt64(out, size);
  } else {
    AppendInt32(out, static_cast<std::int32_t>(size));
  }
  AppendInt32(out, age);
  return out;
}

std::string EncodeFolderRecord(std::string_view path) {
  std::string out(1, static_cast<char>(kFolderRecord));
  AppendText(out, path);
  return out;
}

// The zeroed allocator fields make deflateInit use zlib's own allocator.
struct Deflater::State {
  z_stream zs{};
};

Deflater::Deflater(int level) : state_(std::make_unique<State>()) {
  if (deflateInit(&state_->zs, level) != Z_OK) {
    throw ZlibError(ZlibError::Stage::StartDeflate);
  }
}

Deflater::~Deflater() { deflateEnd(&state_->zs); }

namespace {
void Drive(z_stream& zs, int flush, std::string& out) {
  unsigned char buffer[kInputChunk];
  int rc;
  // A full buffer may mean more output is waiting, so deflate is called again. If nothing was, it
  // answers Z_BUF_ERROR, which is harmless and ends a Z_NO_FLUSH run. Z_FINISH goes on until
  // Z_STREAM_END, when the check value is out too.
  do {
    zs.next_out = buffer;
    zs.avail_out = sizeof buffer;
    rc = deflate(&zs, flush);
    if (rc == Z_STREAM_ERROR) throw ZlibError(ZlibError::Stage::Deflate);
    out.append(reinterpret_cast<char*>(buffer), sizeof buffer - zs.avail_out);
  } while (zs.avail_out == 0 || (flush == Z_FINISH && rc != Z_STREAM_END));
}
}  // namespace

void Deflater::Write(const void* data, std::size_t size, std::string& out) {
  auto* bytes = static_cast<const unsigned char*>(data);
  while (size > 0) {
    // avail_in is a uInt, narrower than size_t on 64-bit builds, so 2.5 GiB goes in as pieces of
    // 1, 1 and 0.5 GiB.
    const auto piece = static_cast<uInt>(std::min<std::size_t>(size, 1u << 30));
    state_->zs.next_in = const_cast<unsigned char*>(bytes);
    state_->zs.avail_in = piece;
    Drive(state_->zs, Z_NO_FLUSH, out);
    bytes += piece;
    size -= piece;
  }
}

void Deflater::Finish(std::string& out) {
  state_->zs.next_in = nullptr;
  state_->zs.avail_in = 0;
  Drive(state_->zs, Z_FINISH, out);
}

std::string Compress(std::string_view bodies, int level) {
  Deflater deflater(level);
  std::string out;
  deflater.Write(bodies.data(), bodies.size(), out);
  deflater.Finish(out);
  return out;
}

std::string AssemblePackage(std::string_view stub, StoredHeader header, std::string_view catalogue,
                            std::string_view payload) {
  const auto headerOffset = static_cast<std::int32_t>(stub.size());
  // DataStart takes four bytes whatever its value, so the header can be measured before the field
  // is known. A default header is 25 bytes: after a 1000-byte stub and before a 100-byte
  // catalogue, it gets DataStart 1125, and the trailer holds 1000.
  const std::size_t headerSize = EncodeHeader(header).size();
  header.DataStart = static_cast<std::int32_t>(stub.size() + headerSize + catalogue.size());
  std::string out(stub);
  out += EncodeHeader(header);
  out += catalogue;
  out += payload;
  AppendInt32(out, headerOffset);
  return out;
}

}  // namespace quillspan
