#include "extract/side_file_set.h"

#include <windows.h>

#include "package/errors.h"

namespace quillspan {
namespace {

// CNG's SHA-256, looked up at run time: the stub imports nothing it needs only for
// packages with side files.
using OpenProvider = LONG(WINAPI*)(void**, const wchar_t*, const wchar_t*, ULONG);
using CloseProvider = LONG(WINAPI*)(void*, ULONG);
using CreateHash = LONG(WINAPI*)(void*, void**, unsigned char*, ULONG, unsigned char*, ULONG,
                                 ULONG);
using HashData = LONG(WINAPI*)(void*, unsigned char*, ULONG, ULONG);
using FinishHash = LONG(WINAPI*)(void*, unsigned char*, ULONG, ULONG);
using DestroyHash = LONG(WINAPI*)(void*);

class Cng {
 public:
  Cng() : module_(LoadLibraryW(L"bcrypt.dll")) {
    if (!module_) return;
    open_ = reinterpret_cast<OpenProvider>(Find("BCryptOpenAlgorithmProvider"));
    close_ = reinterpret_cast<CloseProvider>(Find("BCryptCloseAlgorithmProvider"));
    create_ = reinterpret_cast<CreateHash>(Find("BCryptCreateHash"));
    data_ = reinterpret_cast<HashData>(Find("BCryptHashData"));
    finish_ = reinterpret_cast<FinishHash>(Find("BCryptFinishHash"));
    destroy_ = reinterpret_cast<DestroyHash>(Find("BCryptDestroyHash"));
  }
  ~Cng() {
    if (module_) FreeLibrary(module_);
  }
  Cng(const Cng&) = delete;
  Cng& operator=(const Cng&) = delete;

  // The digest of source from its position to its end; throws ReadError when Windows has
  // no SHA-256 to give.
  Digest Of(ByteSource& source, const std::function<void()>& pump) {
    if (!open_ || !close_ || !create_ || !data_ || !finish_ || !destroy_) {
      throw ReadError("no SHA-256 in bcrypt.dll");
    }
    void* algorithm = nullptr;
    if (open_(&algorithm, L"SHA256", nullptr, 0) < 0) throw ReadError("no SHA-256 provider");
    void* hash = nullptr;
    LONG status = create_(algorithm, &hash, nullptr, 0, nullptr, 0, 0);
    Digest digest{};
    static unsigned char piece[1 << 16];
    unsigned pieces = 0;
    while (status >= 0) {
      const std::size_t n = source.Read(piece, sizeof piece);
      if (n == 0) break;
      status = data_(hash, piece, static_cast<ULONG>(n), 0);
      if (++pieces % 16 == 0 && pump) pump();
    }
    if (status >= 0) status = finish_(hash, digest.data(), static_cast<ULONG>(digest.size()), 0);
    if (hash) destroy_(hash);
    close_(algorithm, 0);
    if (status < 0) throw ReadError("SHA-256 failed");
    return digest;
  }

 private:
  FARPROC Find(const char* name) { return GetProcAddress(module_, name); }

  HMODULE module_;
  OpenProvider open_ = nullptr;
  CloseProvider close_ = nullptr;
  CreateHash create_ = nullptr;
  HashData data_ = nullptr;
  FinishHash finish_ = nullptr;
  DestroyHash destroy_ = nullptr;
};

}  // namespace

std::wstring SideFileName(const std::wstring& packagePath, std::size_t number) {
  return SideFilePath<wchar_t>(packagePath, number);
}

SideFileSet::SideFileSet(ByteSource& package, const PackageHeader& header,
                         const std::function<void()>& pump) {
  const std::int64_t position = package.Position();
  table_ = ReadSideFileTable(package, header);
  package.Seek(position);
  Cng cng;
  for (std::size_t number = 1; number <= table_.Files.size(); ++number) {
    std::unique_ptr<PackageFile> file;
    try {
      file = std::make_unique<PackageFile>(SideFileName(header.ExePath, number));
    } catch (...) {
      // Not there, or not to be read: either way the run cannot have it.
    }
    CheckSideFile(file.get(), number, table_.Files[number - 1],
                  [&](ByteSource& source) { return cng.Of(source, pump); });
    files_.push_back(std::move(file));
  }
}

}  // namespace quillspan
