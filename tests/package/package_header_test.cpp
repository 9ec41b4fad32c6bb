#include "package/package_header.h"

#include <gtest/gtest.h>

#include "package/errors.h"

namespace quillspan {
namespace {

TEST(PackageHeader, TruncatedTrailerIsAnError) {
  MemorySource source(std::string_view("\x01\x02", 2));
  PackageHeader header;
  EXPECT_THROW(ParsePackageHeader(source, header), ETruncated);
}

}  // namespace
}  // namespace quillspan
