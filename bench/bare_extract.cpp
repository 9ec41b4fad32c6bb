// The bare inflate-and-write loop: the least any extractor of a package has to do, as the
// baseline of the extraction benchmarks (natively against `quillspan extract`, under Wine
// against the stub).
//
//   bare_extract MANIFEST PACKAGE DESTINATION
//
// It reads the package's zlib stream from DataStart in pieces of 64 KiB, inflates it in
// chunks of at most 4,096 bytes, writes every file (creating its folders first, in catalogue
// order) and gives it its stored time. No checks beyond zlib's own, no progress, no prompts.
// The file list comes from MANIFEST, which the benchmark script writes from `quillspan list`
// before anything is timed:
//
//   data-start N
//   D folder\path                  a folder, parents first
//   F size dos-time folder\name    a file, in payload order; dos-time as a decimal number
//
// Paths are UTF-8, relative to DESTINATION, '\'-separated. Exits 0 when the stream ended
// where the last file did, 1 otherwise. One source for both builds: Win32 calls on Windows,
// POSIX calls elsewhere.
#include <zlib.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#endif

namespace {

constexpr std::size_t kInputPiece = 65536;
constexpr std::size_t kOutputChunk = 4096;

struct Entry {
  bool folder = false;
  std::int64_t size = 0;
  std::uint32_t dosTime = 0;
  std::string path;
};

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "bare_extract: %s\n", what.c_str());
  std::exit(1);
}

#ifdef _WIN32
using Path = std::wstring;

Path Join(const std::string& root, const std::string& relative) {
  const std::string utf8 = relative.empty() ? root : root + "\\" + relative;
  std::wstring wide(utf8.size(), L'\0');
  wide.resize(MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()),
                                  wide.data(), static_cast<int>(wide.size())));
  for (wchar_t& c : wide)
    if (c == L'/') c = L'\\';
  return wide;
}

void MakeFolder(const Path& path) {
  if (!CreateDirectoryW(path.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
    Fail("cannot create a folder");
}

class OutputFile {
 public:
  explicit OutputFile(const Path& path)
      : handle_(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr)) {
    if (handle_ == INVALID_HANDLE_VALUE) Fail("cannot create a file");
  }
  ~OutputFile() { CloseHandle(handle_); }
  void Write(const unsigned char* data, std::size_t n) {
    DWORD written = 0;
    if (!WriteFile(handle_, data, static_cast<DWORD>(n), &written, nullptr) || written != n)
      Fail("cannot write a file");
  }
  // The package holds MS-DOS local times; on Windows the file time is UTC.
  void SetTime(std::uint32_t dosTime) {
    FILETIME local, utc;
    if (DosDateTimeToFileTime(static_cast<WORD>(dosTime >> 16), static_cast<WORD>(dosTime),
                              &local) &&
        LocalFileTimeToFileTime(&local, &utc))
      SetFileTime(handle_, nullptr, nullptr, &utc);
  }

 private:
  HANDLE handle_;
};
#else
using Path = std::string;

Path Join(const std::string& root, const std::string& relative) {
  std::string path = relative.empty() ? root : root + "/" + relative;
  for (char& c : path)
    if (c == '\\') c = '/';
  return path;
}

void MakeFolder(const Path& path) {
  if (mkdir(path.c_str(), 0777) != 0 && errno != EEXIST) Fail("cannot create " + path);
}

class OutputFile {
 public:
  explicit OutputFile(const Path& path)
      : fd_(open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666)) {
    if (fd_ < 0) Fail("cannot create " + path);
  }
  ~OutputFile() { close(fd_); }
  void Write(const unsigned char* data, std::size_t n) {
    while (n > 0) {
      const ssize_t done = write(fd_, data, n);
      if (done <= 0) Fail("cannot write a file");
      data += done;
      n -= static_cast<std::size_t>(done);
    }
  }
  // The package holds MS-DOS local times.
  void SetTime(std::uint32_t dosTime) {
    std::tm t{};
    t.tm_year = static_cast<int>((dosTime >> 25) & 0x7F) + 80;
    t.tm_mon = static_cast<int>((dosTime >> 21) & 0x0F) - 1;
    t.tm_mday = static_cast<int>((dosTime >> 16) & 0x1F);
    t.tm_hour = static_cast<int>((dosTime >> 11) & 0x1F);
    t.tm_min = static_cast<int>((dosTime >> 5) & 0x3F);
    t.tm_sec = static_cast<int>(dosTime & 0x1F) * 2;
    t.tm_isdst = -1;
    const timespec times[2] = {{0, UTIME_OMIT}, {std::mktime(&t), 0}};
    futimens(fd_, times);
  }

 private:
  int fd_;
};
#endif

std::vector<Entry> ReadManifest(const char* file, std::int64_t& dataStart) {
  std::ifstream in(file, std::ios::binary);
  if (!in) Fail("cannot read the manifest");
  std::vector<Entry> entries;
  std::string line;
  dataStart = -1;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("data-start ", 0) == 0) {
      dataStart = std::strtoll(line.c_str() + 11, nullptr, 10);
    } else if (line.rfind("D ", 0) == 0) {
      entries.push_back({true, 0, 0, line.substr(2)});
    } else if (line.rfind("F ", 0) == 0) {
      char* end = nullptr;
      Entry e;
      e.size = std::strtoll(line.c_str() + 2, &end, 10);
      e.dosTime = static_cast<std::uint32_t>(std::strtoul(end, &end, 10));
      e.path = std::string(end + 1);
      entries.push_back(std::move(e));
    } else if (!line.empty()) {
      Fail("unreadable manifest line: " + line);
    }
  }
  if (dataStart < 0) Fail("the manifest has no data-start");
  return entries;
}

class Inflater {
 public:
  Inflater(const char* package, std::int64_t dataStart) : in_(package, std::ios::binary) {
    if (!in_ || !in_.seekg(dataStart)) Fail("cannot open the package");
    if (inflateInit(&z_) != Z_OK) Fail("inflateInit failed");
  }
  ~Inflater() { inflateEnd(&z_); }

  // Up to `want` bytes (at most one chunk) into out; 0 at the end of the stream.
  std::size_t Read(unsigned char* out, std::size_t want) {
    z_.next_out = out;
    z_.avail_out = static_cast<uInt>(want);
    while (z_.avail_out > 0 && !ended_) {
      if (z_.avail_in == 0) {
        in_.read(reinterpret_cast<char*>(piece_), kInputPiece);
        z_.next_in = piece_;
        z_.avail_in = static_cast<uInt>(in_.gcount());
        if (z_.avail_in == 0) Fail("the package ends inside its data");
      }
      const int status = inflate(&z_, Z_NO_FLUSH);
      if (status == Z_STREAM_END) ended_ = true;
      else if (status != Z_OK) Fail("the data are damaged");
    }
    return want - z_.avail_out;
  }
  bool Ended() {
    unsigned char extra;
    return Read(&extra, 1) == 0 && ended_;
  }

 private:
  std::ifstream in_;
  z_stream z_{};
  unsigned char piece_[kInputPiece];
  bool ended_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: bare_extract MANIFEST PACKAGE DESTINATION\n");
    return 2;
  }
  std::int64_t dataStart = 0;
  const std::vector<Entry> entries = ReadManifest(argv[1], dataStart);
  const std::string root = argv[3];
  MakeFolder(Join(root, ""));
  static Inflater inflater(argv[2], dataStart);  // static: it holds a 64 KiB buffer
  unsigned char chunk[kOutputChunk];
  for (const Entry& e : entries) {
    if (e.folder) {
      MakeFolder(Join(root, e.path));
      continue;
    }
    OutputFile out(Join(root, e.path));
    for (std::int64_t left = e.size; left > 0;) {
      const std::size_t want = left < static_cast<std::int64_t>(kOutputChunk)
                                   ? static_cast<std::size_t>(left)
                                   : kOutputChunk;
      const std::size_t got = inflater.Read(chunk, want);
      if (got == 0) Fail("the data end before the last file");
      out.Write(chunk, got);
      left -= static_cast<std::int64_t>(got);
    }
    out.SetTime(e.dosTime);
  }
  if (!inflater.Ended()) Fail("the data go on after the last file");
  return 0;
}
