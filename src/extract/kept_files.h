#pragma once
// Files the run replaced, kept aside beside their targets until the run is over: deleted
// when it has succeeded, put back when it is undone.
#include <optional>
#include <string>

#include "extract/run_state.h"

namespace quillspan {

// Renames the file at target to a new name beside it that says what it is,
// "NAME.quillspan-original" (then "-2", "-3", ... when taken), and returns that path; nothing
// when it cannot be renamed (it stays as it is). attributes are the file's own, less
// read-only, which the caller has cleared; it stays visible.
std::optional<std::wstring> SetAside(const std::wstring& target, std::uint32_t attributes);

// Moves a kept file back under its own name, with the attributes it had before the run.
// False when that name is taken (by the run's file, which could not be deleted) or the
// move fails; the kept file then stays where it waits.
bool PutBack(const KeptFile& kept);

// The run has succeeded: its files stay, and the files they replaced go. One that cannot be
// deleted (another program opened it meanwhile) stays where it waits.
void DiscardKeptFiles(RunWrites& writes);

}  // namespace quillspan
