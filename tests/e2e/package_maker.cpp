/*
 * Makes packages in two ways: a folder on disk is handed to the packer as a child process, or a
 * header, catalogue and compressed bodies are joined in memory behind the stub's bytes. Both ways
 * take the stub's architecture from one cached environment value, so they agree within a run.
 * Failures are fatal gtest assertions, which return only from the helper that raised them; a
 * caller goes on unless it checks.
 */
#include "package_maker.h"

#include <gtest/gtest.h>
#include <windows.h>

#include "package/byte_source.h"
#include "package/package_header.h"
#include "package/package_writer.h"
#include "package/zlib_reader.h"
#include "support/modal_driver.h"
#include "test_folder.h"
#include "win/handle.h"
#include "win/text.h"

namespace quillspan::e2e {
namespace {

// The build folders are Linux paths; Wine shows / as drive Z:.
std::wstring FromBuildPath(const char* unixPath) {
  // Only the separators change after the prefix: /build/stub.exe becomes Z:\build\stub.exe.
  std::wstring path = L"Z:" + win::Utf8ToWide(unixPath);
  for (wchar_t& c : path) {
    if (c == L'/') c = L'\\';
  }
  return path;
}

std::wstring Quoted(const std::wstring& text) { return L"\"" + text + L"\""; }

}  // namespace

bool RunsX86Stub() {
  static const bool x86 = [] {
    wchar_t name[8];
    // An unset variable gives 0, and x86 gives 3. A value too long for the buffer gives the size
    // it needs, above 8, and leaves name unusable, so the length is tested before the comparison.
    // The answer is kept from the first call on.
    const DWORD length = GetEnvironmentVariableW(L"QUILLSPAN_E2E_ARCH", name, 8);
    return length > 0 && length < 8 && lstrcmpW(name, L"x86") == 0;
  }();
  return x86;
}

void MakeTree(const std::wstring& root, const std::vector<TreeFile>& files, FileAge age) {
  CreateDirectoryW(root.c_str(), nullptr);
  for (const TreeFile& file : files) {
    // CreateDirectoryW makes one level at a time, so each parent is made from the top down:
    // docs\a\b.txt makes docs, then docs\a. A folder that an earlier file already made fails here
    // harmlessly.
    for (std::size_t at = file.path.find(L'\\'); at != std::wstring::npos;
         at = file.path.find(L'\\', at + 1)) {
      CreateDirectoryW((root + L"\\" + file.path.substr(0, at)).c_str(), nullptr);
    }
    const std::wstring path = root + L"\\" + file.path;
    test::WriteFileBytes(path, file.bytes);
    if (age == FileAge::Old) {
      // The third field is the day of the week, which the conversion ignores; the time is noon
      // UTC. Only the last write time is set below.
      const SYSTEMTIME old{2001, 1, 1, 1, 12, 0, 0, 0};
      FILETIME time;
      SystemTimeToFileTime(&old, &time);
      win::UniqueFile handle(
          CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr));
      SetFileTime(handle.get(), nullptr, nullptr, &time);
    }
  }
}

void Pack(const std::wstring& folder, const std::wstring& output, const PackOptions& options) {
  std::wstring commandLine = Quoted(FromBuildPath(QUILLSPAN_PACKER_EXE)) + L" pack " +
                             Quoted(folder) + L" -o " + Quoted(output) + L" --arch " +
                             (RunsX86Stub() ? L"x86" : L"x64") + L" --title " +
                             Quoted(options.title) + L" --level " + std::to_wstring(options.level);
  // Options left empty add no switch, so the packer's own defaults apply. Language and split are
  // passed without quotes and must each be a single word.
  if (!options.run.empty()) commandLine += L" --run " + Quoted(options.run);
  if (options.wait) commandLine += L" --wait";
  if (!options.defaultFolder.empty()) {
    commandLine += L" --default-folder " + Quoted(options.defaultFolder);
  }
  if (!options.icon.empty()) commandLine += L" --icon " + Quoted(options.icon);
  if (!options.productName.empty())
    commandLine += L" --product-name " + Quoted(options.productName);
  if (!options.productVersion.empty()) {
    commandLine += L" --product-version " + Quoted(options.productVersion);
  }
  if (!options.company.empty()) commandLine += L" --company " + Quoted(options.company);
  if (!options.language.empty()) commandLine += L" --language " + options.language;
  if (!options.split.empty()) commandLine += L" --split " + options.split;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  // CreateProcessW may write to the command line it is given, hence the mutable buffer.
  ASSERT_TRUE(CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW,
                             nullptr, nullptr, &startup, &info))
      << GetLastError();
  // Owned before the next assertion, so both handles are closed even when the wait times out after
  // two minutes.
  win::UniqueKernelHandle process(info.hProcess), thread(info.hThread);
  ASSERT_EQ(WaitForSingleObject(process.get(), 120000), WAIT_OBJECT_0);
  // Starts as a failure, so an exit code that cannot be read does not pass for success.
  DWORD code = 1;
  GetExitCodeProcess(process.get(), &code);
  ASSERT_EQ(code, 0u) << "quillspan pack failed: " << win::WideToUtf8(commandLine);
}

void AssembleWithMissingProgram(const std::wstring& output, std::string_view title,
                                std::string_view program, const TreeFile& file) {
  const std::string stub = test::ReadFileBytes(StubPath());
  ASSERT_FALSE(stub.empty());
  StoredHeader header;
  header.WaitForProgram = 1;
  // The header's figure is a signed 32-bit count, so bodies assembled here must stay below 2 GiB.
  header.RequiredBytes = static_cast<std::int32_t>(file.bytes.size());
  header.Program = std::string(program);
  header.Title = std::string(title);
  // A packed DOS time: years since 1980 on top, then month, day, hour, minute and halved seconds,
  // so the final 10 means 20 seconds. A year field below 64 keeps the sign bit clear.
  const std::int32_t age = (44 << 25) | (5 << 21) | (17 << 16) | (13 << 11) | (45 << 5) | 10;
  const std::string catalogue =
      EncodeFileRecord(win::WideToAnsi(file.path), header.RequiredBytes, age);
  test::WriteFileBytes(output, AssemblePackage(stub, header, catalogue, Compress(file.bytes)));
}

void AssembleRecords(const std::wstring& output, std::string_view title,
                     const std::vector<CatalogueRecord>& records, double keptShare) {
  const std::string stub = test::ReadFileBytes(StubPath());
  ASSERT_FALSE(stub.empty());
  StoredHeader header;
  header.Title = std::string(title);
  const std::int32_t age = (44 << 25) | (5 << 21) | (17 << 16) | (13 << 11) | (45 << 5) | 10;
  std::string catalogue, bodies;
  // Bodies are joined in record order into one stream with no marks between them; the sizes in the
  // file records tell where each ends. Reordering one without the other would give files the wrong
  // bytes.
  for (const CatalogueRecord& record : records) {
    const std::string ansi = win::WideToAnsi(record.path);
    if (record.folder) {
      catalogue += EncodeFolderRecord(ansi);
    } else {
      catalogue += EncodeFileRecord(ansi, static_cast<std::int32_t>(record.bytes.size()), age);
      bodies += record.bytes;
    }
  }
  header.RequiredBytes = static_cast<std::int32_t>(bodies.size());
  const std::string payload = Compress(bodies);
  // The cut comes after compression and rounds down: 1001 payload bytes at 0.5 keep 500.
  // RequiredBytes and the catalogue still describe the full bodies.
  test::WriteFileBytes(output,
                       AssemblePackage(stub, header, catalogue,
                                       payload.substr(0, std::size_t(payload.size() * keptShare))));
}

void AssembleWithCutPayload(const std::wstring& output, std::string_view title,
                            const std::vector<TreeFile>& files, double keptShare) {
  std::vector<CatalogueRecord> records;
  // No folder record comes first, so each file lands in the root and its path should be a bare
  // name.
  for (const TreeFile& file : files) records.push_back({false, file.path, file.bytes});
  AssembleRecords(output, title, records, keptShare);
}

void BreakCheckValue(const std::wstring& package) {
  std::string bytes = test::ReadFileBytes(package);
  MemorySource source(bytes);
  PackageHeader header;
  ParsePackageHeader(source, header);
  source.Seek(header.DataStart);
  // Inflated to its end, which the padding before the trailer hides, and read as it goes.
  ZlibReader stream(source);
  char sink[65536];
  // A full buffer means more may follow; a short read ends the loop. The output is discarded,
  // since only the compressed length is wanted.
  while (stream.Read(sink, sizeof sink) == sizeof sink) {
  }
  ASSERT_TRUE(stream.Finished());
  const std::size_t end = std::size_t(header.DataStart + stream.CompressedBytesUsed());
  // A zlib stream ends in a four-byte Adler-32, so end - 2 is its third byte. XOR changes the
  // value whatever it was, and the file keeps its length.
  bytes[end - 2] ^= 0x20;
  test::WriteFileBytes(package, bytes);
}

std::wstring StubPath() {
  return FromBuildPath(RunsX86Stub() ? QUILLSPAN_STUB_X86_EXE : QUILLSPAN_STUB_EXE);
}
std::wstring ProbePath() { return testing::ProgramFolder() + L"launch_probe.exe"; }
std::string ProbeBytes() { return test::ReadFileBytes(ProbePath()); }
std::string AdminProbeBytes() {
  return test::ReadFileBytes(testing::ProgramFolder() + L"launch_admin_probe.exe");
}

std::string NoiseBytes(std::size_t size, unsigned seed) {
  std::string bytes(size, '\0');
  // The same seed gives the same bytes. Adding 1 keeps seed 0 from starting at state 0, which the
  // shifts and XORs below would never leave.
  std::uint32_t state = seed * 2654435761u + 1;
  for (char& c : bytes) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    c = static_cast<char>(state >> 24);
  }
  return bytes;
}

}  // namespace quillspan::e2e
