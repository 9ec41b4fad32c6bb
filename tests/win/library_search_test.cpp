#include "win/library_search.h"

#include <windows.h>

#include <gtest/gtest.h>

namespace {

// The test program's folder holds planted_library.dll (the build puts it there). It loads
// by name before the restriction, and no longer after it, while system libraries still do.
// The restriction is for the whole process, so both halves are one test, in this order.
TEST(LibrarySearch, PlantedLibraryBesideTheProgramIsNotLoadedByName) {
  HMODULE planted = LoadLibraryW(L"planted_library.dll");
  ASSERT_NE(planted, nullptr) << "the planted library is missing beside the test program";
  FreeLibrary(planted);
  ASSERT_EQ(GetModuleHandleW(L"planted_library.dll"), nullptr);

  quillspan::win::RestrictLibrarySearch();

  EXPECT_EQ(LoadLibraryW(L"planted_library.dll"), nullptr);
  HMODULE system = LoadLibraryW(L"version.dll");
  EXPECT_NE(system, nullptr);
  if (system) FreeLibrary(system);
}

}  // namespace
