#pragma once
// The destination steps of the extract action: from the text of the destination box to
// an existing folder, DestinationRoot, with the levels the action created counted in
// CreatedLevels. Every step returns false when the action must end; it has then told
// the user whatever there was to tell.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "extract/drive_part.h"
#include "win/file_system.h"

namespace quillspan {

class Screen;
struct RunState;

// 1 for A (or a), 3 for C, ...: the upper-cased first character's code minus 64. Paths
// that begin with no drive letter give a number outside 1 to 26.
int DriveNumber(std::wstring_view path);

// Completes the box's text into a full path, shows it in the box and asks message 1.
// Nothing when the user declined; a text with a colon is taken as it stands, unasked.
std::optional<std::wstring> ResolveDestination(Screen& screen);

// Free bytes of a drive by number, nothing when unknown. Tests give their own figures.
using FreeSpaceQuery = std::function<std::optional<std::int64_t>(int driveNumber)>;

// A drive with at least requiredBytes free is enough, whatever its size; an unknown
// figure never is.
bool FreeSpaceIsEnough(std::optional<std::int64_t> freeBytes, std::int32_t requiredBytes);

// Warns with message 2 when the destination's drive seems too small; false when the user
// then declines.
bool CheckFreeSpace(Screen& screen, const std::wstring& destination, std::int32_t requiredBytes,
                    const FreeSpaceQuery& freeBytes);
bool CheckFreeSpace(Screen& screen, const std::wstring& destination, std::int32_t requiredBytes);

// What an existing or missing destination calls for, from its directory entry.
enum class DestinationCase {
  Missing,         // ask message 12, then create it
  ExistingFile,    // refuse with message 13
  DotEntry,        // "." or "..": go on unasked
  ReadOnlyFolder,  // refuse with message 7
  Folder,          // ask message 5
};
DestinationCase ClassifyDestination(const std::optional<win::DirectoryEntry>& entry);

// Looks state.DestinationRoot up (hidden and system entries included) and asks, refuses or
// creates it (messages 5, 7, 12, 13).
bool PrepareDestination(Screen& screen, RunState& state);

// Creates every missing level of state.DestinationRoot below its drive part, one at a time,
// counting them in state.CreatedLevels. Message 13 and false when one cannot be created.
bool CreateDestinationLevels(Screen& screen, RunState& state);

}  // namespace quillspan
