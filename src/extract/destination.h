#pragma once
// The destination steps of the extract action: from the text of the destination box to
// an existing folder, DestinationRoot, with the levels the action created listed in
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

// Completes the box's text into a full path, shows it in the box and asks message 1.
// Nothing when the user declined; a text with a colon is taken as it stands, unasked.
std::optional<std::wstring> ResolveDestination(Screen& screen);

// Free bytes for a destination folder (which may not exist yet), nothing when unknown.
// Tests give their own figures.
using FreeSpaceQuery = std::function<std::optional<std::int64_t>(const std::wstring& folder)>;

// A drive with at least requiredBytes free is enough, whatever its size; an unknown
// figure never is.
bool FreeSpaceIsEnough(std::optional<std::int64_t> freeBytes, std::int32_t requiredBytes);

// Warns with message 2 when the destination seems too small; false when the user then
// declines.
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
// creates it (messages 5, 7, 12, 13). The folder the main window proposed is created
// without message 12 while the box still holds the proposal as it was made.
bool PrepareDestination(Screen& screen, RunState& state);

// path made absolute and normalised ("." and ".." levels folded, '/' read as '\\', the
// spaces and dots that end a level dropped), as the system reads it, without a trailing
// backslash.
std::wstring NormalisedFolder(const std::wstring& path);

// Creates every missing level of state.DestinationRoot (normalised) below its drive part,
// one at a time, recording each in state.CreatedLevels. Message 13 and false when one
// cannot be created.
bool CreateDestinationLevels(Screen& screen, RunState& state);

}  // namespace quillspan
