#pragma once
// What the run does with the body of the walk's current file: written to its target, or
// read and thrown away. Bodies follow one another in one stream, so each must be read to
// its end (or to a cancel) before the next begins. Failures are reported here, with
// message 15 naming the target; the outcome tells the run whether it can go on.
#include <cstddef>
#include <string>

#include "extract/link_guard.h"
#include "extract/run_state.h"
#include "package/payload_walk.h"

namespace quillspan {

class Screen;

struct RunPayload {
  PayloadWalk& walk;
  Screen& screen;
  const bool& stopRequested;  // looked at after every chunk
  // No level of a target below the destination root may be a junction or symbolic link.
  FolderLinkGuard& links;
  // Where a written file is recorded, by place and identity, and a replaced one while it
  // is kept aside.
  RunWrites& writes;
  // The current file's place in catalogue order, counted over all folders from 0.
  std::size_t place = 0;
};

enum class EntryOutcome {
  Written,     // the body is in place under the target's name, with its stored time, and
               // recorded in payload.writes
  NotWritten,  // skipped, passed over, or cut short by a cancel (nothing of it left)
  Failed,      // message 15 shown; the stream is in step and the run can go on
  RunEnds,     // message 15 shown (or due): the payload is damaged, or the disk is full
  InTheWay,    // only when absent was expected: something is there; nothing was done, and
               // the body is still to come
};

// Writes the current body to target and gives it the stored time. An existing file
// there (a read-only one included) is replaced only once the new body is whole: the body
// goes to a new file beside it first, and the old file is then kept aside (recorded in
// payload.writes) for the run's end to discard or put back; unless the old file is one this
// run wrote, which then goes, and is no longer the run's to undo. A cancel or a failure leaves
// the old file as it was, attributes included, and nothing of the new one; after a failure
// that did not end the run, the rest of the body is read and discarded, so the next file
// gets its own bytes. Nothing is written through a link at target, nor at a name that
// turns into one on the way: the body's file is made new, and only ever deleted through
// its own handle.
//
// expectAbsent: the target should not exist (its folder was made by this run), so the
// overwrite decision was not asked; when something is there after all, nothing is done and
// the outcome is InTheWay, for the caller to decide as for any file.
EntryOutcome WriteEntry(const RunPayload& payload, const std::wstring& target,
                        bool expectAbsent = false);

// Reads the current body and throws it away (the existing file is kept). NotWritten, or
// RunEnds after message 15 naming target when the payload is damaged.
EntryOutcome SkipEntry(const RunPayload& payload, const std::wstring& target);

// Throws the current body away without any message: for a file already reported, or
// whose body must be passed over. NotWritten, or RunEnds when the payload is damaged.
EntryOutcome DiscardEntry(const RunPayload& payload);

}  // namespace quillspan
