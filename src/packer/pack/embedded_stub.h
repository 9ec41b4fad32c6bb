#pragma once
#include <string_view>

#include "packer/pack/stub_architecture.h"

namespace quillspan::packer {

// The stub image for one processor, built with the project and carried inside the packer.
std::string_view EmbeddedStub(StubArchitecture architecture);

}  // namespace quillspan::packer
