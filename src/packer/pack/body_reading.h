#pragma once
// The bodies of a scanned tree, read in catalogue order. Small files are read whole, in
// batches of many, on several threads at once, so that the round trips to the system for
// thousands of them overlap; a large file is read piece by piece as it is needed. A few
// batches are read ahead, never more, so memory does not grow with the number of files.
#include <memory>
#include <string_view>

#include "packer/pack/folder_scan.h"

namespace quillspan::packer {

class BodyReading {
 public:
  // threads 1: everything is read on the caller's thread.
  BodyReading(const ScannedTree& tree, unsigned threads);
  // Stops the readers; what they read ahead is dropped.
  ~BodyReading();
  BodyReading(const BodyReading&) = delete;
  BodyReading& operator=(const BodyReading&) = delete;

  // The next bytes of the bodies, valid until the next call; empty once every body is read.
  // Throws InputError, for the first file in catalogue order that cannot be read or is no
  // longer the one the scan saw (another file, a link, another size).
  std::string_view Next();

 private:
  class Readers;
  std::unique_ptr<Readers> readers_;
};

}  // namespace quillspan::packer
