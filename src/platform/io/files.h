#pragma once
// Whole-file access for the data folder. Saves are atomic: a reader (or the next start after a
// crash or power cut) sees either the previous file or the new one, never a mix. Errors are
// logged and returned; nothing here throws.
#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

inline constexpr size_t kDefaultMaxFileBytes = 64 * 1024 * 1024;

enum class ReadFileStatus { Ok, Missing, TooLarge, Failed };

// Reads the whole file into `out` (left untouched unless Ok). Missing is not logged (a first run is
// normal); TooLarge and Failed are, and `error` gets the reason.
ReadFileStatus ReadWholeFile(const std::string& path, std::string& out, size_t maxBytes = kDefaultMaxFileBytes,
                             std::string* error = nullptr);

bool FileExists(const std::string& path);
// True when the file is gone afterwards (also when it never existed).
bool RemoveFile(const std::string& path);

// Writes PATH.tmp in the same folder, flushes it to disk, renames it over PATH and flushes the
// folder. On any error the old PATH is kept, PATH.tmp removed, the error logged and false returned.
// A failed flush is not retried: the kernel may already have dropped the data; save again later.
bool WriteFileAtomic(const std::string& path, std::string_view contents);

// PATH.bak for PATH.
std::string BackupPathFor(const std::string& path);
// Makes PATH.bak a complete copy of the current PATH without ever leaving a partial PATH.bak:
// hard link (or, where links are unsupported, a flushed copy) to PATH.bak.tmp, then rename.
bool KeepBackup(const std::string& path);
// KeepBackup when PATH exists, then WriteFileAtomic. The caller decides whether PATH is good
// enough to become the backup; use WriteFileAtomic alone when it is not.
bool SaveFileAtomic(const std::string& path, std::string_view contents);

// Puts a bad file out of the way under PATH.<reason>-<UTC yyyymmddThhmmssZ>[-n] so that it is kept for
// inspection instead of being overwritten. MoveAside removes PATH; LinkAside leaves it in place
// (for a caller about to replace it atomically). Return the new path, or "" on failure (logged).
std::string MoveAside(const std::string& path, std::string_view reason = "corrupt");
std::string LinkAside(const std::string& path, std::string_view reason = "corrupt");

} // namespace engine
