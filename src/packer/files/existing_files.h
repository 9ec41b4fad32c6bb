#pragma once

namespace quillspan::packer {

// What extract does with a file of the package whose name is taken in the destination.
enum class ExistingFiles {
  Refuse,     // stop before anything is written, naming it (the default: nothing is lost)
  Overwrite,  // replace it (--overwrite)
  Keep,       // keep it quietly and pass its body over (--skip-existing)
};

}  // namespace quillspan::packer
