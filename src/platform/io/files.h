#pragma once
// Whole-file access for the data folder. Saves are atomic: a reader (or the next start after a
// crash or power cut) sees either the previous file or the new one, never a mix. Errors are
// logged and returned; nothing here throws.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace engine {

inline constexpr size_t kDefaultMaxFileBytes = 64 * 1024 * 1024;

enum class ReadFileStatus { Ok, Missing, TooLarge, Failed };

// Reads the whole file into `out` (left untouched unless Ok). Missing is not logged (a first run is
// normal); TooLarge and Failed are, and `error` gets the reason. Anything but a regular file (a
// folder, a FIFO, a device) is Failed at once: opening never waits for a writer.
ReadFileStatus ReadWholeFile(const std::string& path, std::string& out, size_t maxBytes = kDefaultMaxFileBytes,
                             std::string* error = nullptr);

bool FileExists(const std::string& path);
// True when the file is gone afterwards (also when it never existed).
bool RemoveFile(const std::string& path);

// Writes PATH.tmp in the same folder, flushes it to disk, renames it over PATH and flushes the
// folder. On any error the old PATH is kept, PATH.tmp removed, the error logged and false returned.
// PATH.tmp is always a new file: whatever had that name (a link, a stale file) is removed, never
// written through. A failed flush is not retried: the kernel may already have dropped the data.
bool WriteFileAtomic(const std::string& path, std::string_view contents);

// PATH.bak for PATH.
std::string BackupPathFor(const std::string& path);
// Makes PATH.bak a complete copy of the current PATH without ever leaving a partial PATH.bak:
// a flushed copy to PATH.bak.tmp, then rename. The backup is never a hard link of PATH.
bool KeepBackup(const std::string& path);
// When PATH.bak is PATH under a second name (left by an older build killed inside a save), makes it a
// copy of its own, or removes the name when no copy can be written. Run at start-up before anything
// else touches the files.
void SeparateBackup(const std::string& path);

// Test seam: called with the step's name ("create", "write", "flush", "close", "rename",
// "flush folder") before every step of a save that changes the disk. nullptr: none.
using SaveStepHook = void (*)(const char* step);
void SetSaveStepHook(SaveStepHook hook);
// WriteFileAtomic that keeps the previous PATH as PATH.bak. The new text is written and flushed
// first, so a failed save leaves PATH and PATH.bak as they were; when the save has ended (either
// way) PATH.bak is never PATH under a second name and no PATH.bak.tmp is left. The caller decides
// whether PATH is good enough to become the backup; use WriteFileAtomic alone when it is not.
bool SaveFileAtomic(const std::string& path, std::string_view contents);

// Called with the folder each time a write above has been made durable in it (its folder flushed):
// the browser build copies its in-memory data folder to the page's persistent storage there.
// One hook for the process; an empty one (the default) does nothing.
void SetFolderFlushHook(std::function<void(const std::string& folder)> hook);

// Appends to PATH (created when missing). Refuses a link or anything but a regular file; on
// failure `error` gets the reason. Nothing is logged: the caller decides how often to say so.
bool AppendToFile(const std::string& path, std::string_view contents, std::string* error = nullptr);

// Set-aside files kept per file and reason (older ones are removed), and the bytes kept of each.
inline constexpr size_t kAsideFilesKept = 5;
inline constexpr size_t kAsideMaxBytes = 1024 * 1024;

// Puts a bad file out of the way under PATH.<reason>-<UTC yyyymmddThhmmssZ>[-n] so that it is kept for
// inspection instead of being overwritten. MoveAside removes PATH; LinkAside leaves it in place
// (for a caller about to replace it atomically). Return the new path, or "" on failure (logged).
// Only the newest kAsideFilesKept of PATH.<reason>-* are kept, and a file longer than
// kAsideMaxBytes is kept as a copy of its head.
std::string MoveAside(const std::string& path, std::string_view reason = "corrupt");
std::string LinkAside(const std::string& path, std::string_view reason = "corrupt");

} // namespace engine
