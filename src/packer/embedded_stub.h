#pragma once
#include <string_view>

namespace quillspan {

// The stub image built with the project, carried inside the packer.
std::string_view EmbeddedStub();

}  // namespace quillspan
