#include "platform/io/files.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <vector>
#include <filesystem>
#include <functional>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

#include "platform/io/clock.h"
#include "platform/log/log.h"

namespace engine {
namespace {

std::string ErrnoText(int error) { return std::error_code(error, std::generic_category()).message(); }

std::atomic<SaveStepHook> g_stepHook{nullptr};

// Every step of a save that changes the disk is announced first (a kill test stops the process there).
void Step(const char* name) {
    if (SaveStepHook hook = g_stepHook.load(std::memory_order_relaxed)) hook(name);
}

std::string FolderOf(const std::string& path) {
    std::string folder = std::filesystem::path(path).parent_path().string();
    return folder.empty() ? std::string(".") : folder;
}

// Closes on every path; close errors count (NFS reports write errors there).
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor() { if (m_fd >= 0) ::close(m_fd); }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return m_fd; }
    bool Close() {
        const int fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0;
    }
private:
    int m_fd;
};

bool WriteAll(int fd, std::string_view contents) {
    const char* data = contents.data();
    size_t left = contents.size();
    while (left > 0) {
        Step("write");
        const ssize_t written = ::write(fd, data, left);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += written;
        left -= static_cast<size_t>(written);
    }
    return true;
}

// A new, empty file of our own at `path`: whatever was there (a stale temp file, a planted link)
// is removed first and never written through; a name planted again in between fails the create.
int CreateFresh(const std::string& path) {
    Step("create");
    if (::unlink(path.c_str()) != 0 && errno != ENOENT && errno != EISDIR && errno != EPERM) return -1;
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
}

// Opens an existing file for reading without blocking on a FIFO or device, and only when it is a
// regular file; `info` gets its status. -1 with errno set (EINVAL: not a regular file) otherwise.
int OpenRegularForRead(const std::string& path, struct stat& info) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return -1;
    int error = 0;
    if (::fstat(fd, &info) != 0) error = errno;
    else if (!S_ISREG(info.st_mode)) error = EINVAL;
    else if (const int flags = ::fcntl(fd, F_GETFL); flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
        error = errno;
    if (error == 0) return fd;
    ::close(fd);
    errno = error;
    return -1;
}

// Writes and flushes a new file; on failure returns the step that failed and leaves errno set.
const char* WriteFlushed(const std::string& path, std::string_view contents) {
    FileDescriptor fd(CreateFresh(path));
    if (fd.get() < 0) return "create";
    if (!WriteAll(fd.get(), contents)) return "write";
    Step("flush");
    if (::fsync(fd.get()) != 0) return "flush";
    Step("close");
    if (!fd.Close()) return "close";
    return nullptr;
}

bool Rename(const std::string& from, const std::string& to) {
    Step("rename");
    return ::rename(from.c_str(), to.c_str()) == 0;
}

std::function<void(const std::string&)>& FolderFlushHook() {
    static std::function<void(const std::string&)> hook;
    return hook;
}

bool FlushFolder(const std::string& path) {
    Step("flush folder");
    FileDescriptor fd(::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    const bool flushed = fd.get() >= 0 && ::fsync(fd.get()) == 0;
    if (flushed && FolderFlushHook()) FolderFlushHook()(FolderOf(path));
    return flushed;
}

void LogFailure(std::string_view what, const std::string& path, std::string_view step, int error) {
    Log::Error(fmt::format("{} failed: {} ({}: {})", what, path, step, ErrnoText(error)));
}

// The backup is a copy of its own, never a second name of the live file: a link would let one
// truncation (or a kill between the renames of a save) take both.
bool KeepBackupUnflushed(const std::string& path) {
    const std::string backup = BackupPathFor(path);
    const std::string staging = backup + ".tmp";
    std::string contents;
    if (ReadWholeFile(path, contents) != ReadFileStatus::Ok) return false;
    if (const char* step = WriteFlushed(staging, contents)) {
        const int error = errno;
        ::unlink(staging.c_str());
        LogFailure("Backup", path, step, error);
        return false;
    }
    if (!Rename(staging, backup)) {
        const int error = errno;
        ::unlink(staging.c_str());
        LogFailure("Backup", path, "rename", error);
        return false;
    }
    return true;
}

bool SameFile(const std::string& a, const std::string& b) {
    struct stat first {}, second {};
    return ::lstat(a.c_str(), &first) == 0 && ::lstat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

// Aside names: PATH.<reason>-<16-character stamp>[-n]. Sorted oldest first.
std::vector<std::filesystem::path> AsideFiles(const std::string& path, std::string_view reason) {
    namespace fs = std::filesystem;
    const std::string prefix = fmt::format("{}.{}-", fs::path(path).filename().string(), reason);
    struct Entry { std::string stamp; int attempt; fs::path path; };
    std::vector<Entry> entries;
    std::error_code ec;
    for (fs::directory_iterator it(FolderOf(path), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!name.starts_with(prefix) || name.size() < prefix.size() + 16) continue;
        Entry entry{name.substr(prefix.size(), 16), 1, it->path()};
        const std::string_view rest = std::string_view(name).substr(prefix.size() + 16);
        if (!rest.empty()) {
            if (rest.size() < 2 || rest[0] != '-') continue;
            entry.attempt = 0;
            for (char c : rest.substr(1)) {
                if (c < '0' || c > '9' || entry.attempt > 100000) { entry.attempt = -1; break; }
                entry.attempt = entry.attempt * 10 + (c - '0');
            }
            if (entry.attempt < 0) continue;
        }
        entries.push_back(std::move(entry));
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return a.stamp != b.stamp ? a.stamp < b.stamp : a.attempt < b.attempt;
    });
    std::vector<fs::path> paths;
    for (Entry& entry : entries) paths.push_back(std::move(entry.path));
    return paths;
}

void PruneAsides(const std::string& path, std::string_view reason) {
    const std::vector<std::filesystem::path> asides = AsideFiles(path, reason);
    if (asides.size() <= kAsideFilesKept) return;
    for (size_t i = 0; i + kAsideFilesKept < asides.size(); ++i) {
        std::error_code ec;
        std::filesystem::remove(asides[i], ec);
        if (ec) Log::Warning(fmt::format("Could not remove the old {}: {}", asides[i].string(), ec.message()));
    }
}

// A new file `to` holding the first kAsideMaxBytes of `from`. False with errno set on failure.
bool CopyHead(const std::string& from, const std::string& to) {
    struct stat info {};
    FileDescriptor in(OpenRegularForRead(from, info));
    if (in.get() < 0) return false;
    std::string head(kAsideMaxBytes, '\0');
    size_t filled = 0;
    while (filled < head.size()) {
        const ssize_t got = ::read(in.get(), head.data() + filled, head.size() - filled);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return false;
        if (got == 0) break;
        filled += static_cast<size_t>(got);
    }
    head.resize(filled);
    FileDescriptor out(::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (out.get() < 0) return false;
    if (!WriteAll(out.get(), head) || ::fsync(out.get()) != 0 || !out.Close()) {
        const int error = errno;
        ::unlink(to.c_str());
        errno = error;
        return false;
    }
    return true;
}

std::string AsideName(const std::string& path, std::string_view reason, int attempt) {
    // "2026-12-22T09:00:00.0000000Z" -> "20261222T090000Z"
    const std::string stamp = FormatRoundTrip(Clock::UtcNow());
    std::string compact;
    for (size_t i = 0; i < 19; ++i)
        if (stamp[i] != '-' && stamp[i] != ':') compact += stamp[i];
    compact += 'Z';
    std::string name = fmt::format("{}.{}-{}", path, reason, compact);
    return attempt == 0 ? name : fmt::format("{}-{}", name, attempt + 1);
}

std::string SetAsideUnpruned(const std::string& path, std::string_view reason, bool keepOriginal) {
    struct stat info {};
    const bool oversized = ::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
                           static_cast<uint64_t>(info.st_size) > kAsideMaxBytes;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string aside = AsideName(path, reason, attempt);
        if (oversized) {
            // Kept for inspection, not for restoring: the head is enough, and a set-aside file
            // may never grow the data folder without bound.
            if (!CopyHead(path, aside)) {
                if (errno == EEXIST) continue;
                LogFailure("Move aside", path, "copy", errno);
                return {};
            }
            if (!keepOriginal && ::unlink(path.c_str()) != 0) {
                LogFailure("Move aside", path, "unlink", errno);
                ::unlink(aside.c_str());
                return {};
            }
            FlushFolder(path);
            return aside;
        }
        if (::link(path.c_str(), aside.c_str()) == 0) {
            if (!keepOriginal && ::unlink(path.c_str()) != 0) {
                LogFailure("Move aside", path, "unlink", errno);
                ::unlink(aside.c_str());
                return {};
            }
            FlushFolder(path);
            return aside;
        }
        if (errno == EEXIST) continue;
        // No links here: a rename moves it (and, for LinkAside, the caller's atomic replace
        // finds no file, which WriteFileAtomic handles the same way).
        if (errno == EPERM || errno == EXDEV || errno == ENOTSUP || errno == EOPNOTSUPP || errno == EMLINK) {
            if (FileExists(aside)) continue;
            if (::rename(path.c_str(), aside.c_str()) == 0) {
                FlushFolder(path);
                return aside;
            }
        }
        LogFailure("Move aside", path, "link", errno);
        return {};
    }
    Log::Error(fmt::format("Move aside failed: {} (no free name)", path));
    return {};
}

std::string SetAside(const std::string& path, std::string_view reason, bool keepOriginal) {
    std::string aside = SetAsideUnpruned(path, reason, keepOriginal);
    if (!aside.empty()) PruneAsides(path, reason);
    return aside;
}

} // namespace

void SetSaveStepHook(SaveStepHook hook) { g_stepHook.store(hook, std::memory_order_relaxed); }

void SeparateBackup(const std::string& path) {
    const std::string backup = BackupPathFor(path);
    const std::string staging = backup + ".tmp";
    if (!SameFile(path, backup)) return;
    std::string contents;
    bool copied = ReadWholeFile(path, contents) == ReadFileStatus::Ok && !WriteFlushed(staging, contents) &&
                  Rename(staging, backup) && FlushFolder(path);
    ::unlink(staging.c_str());
    if (copied) {
        Log::Warning(fmt::format("Backup {} was the live file under a second name; made it a copy", backup));
        return;
    }
    Log::Warning(fmt::format("Backup {} was the live file itself and could not be copied; removed it", backup));
    ::unlink(backup.c_str());
}

ReadFileStatus ReadWholeFile(const std::string& path, std::string& out, size_t maxBytes, std::string* error) {
    auto fail = [&](ReadFileStatus status, std::string reason) {
        if (status != ReadFileStatus::Missing) Log::Warning(fmt::format("Could not read {}: {}", path, reason));
        if (error) *error = std::move(reason);
        return status;
    };
    struct stat info {};
    FileDescriptor fd(OpenRegularForRead(path, info));
    if (fd.get() < 0) {
        const int e = errno;
        if (e == EINVAL) return fail(ReadFileStatus::Failed, "not a regular file");
        return fail(e == ENOENT ? ReadFileStatus::Missing : ReadFileStatus::Failed, ErrnoText(e));
    }
    if (static_cast<uint64_t>(info.st_size) > maxBytes)
        return fail(ReadFileStatus::TooLarge, fmt::format("{} bytes, limit {}", info.st_size, maxBytes));

    std::string text;
    text.resize(static_cast<size_t>(info.st_size));
    size_t filled = 0;
    for (;;) {
        if (filled == text.size()) {
            if (text.size() > maxBytes) return fail(ReadFileStatus::TooLarge, fmt::format("limit {}", maxBytes));
            text.resize(text.size() + 4096); // the file grew since fstat
        }
        const ssize_t got = ::read(fd.get(), text.data() + filled, text.size() - filled);
        if (got < 0) {
            if (errno == EINTR) continue;
            return fail(ReadFileStatus::Failed, ErrnoText(errno));
        }
        if (got == 0) break;
        filled += static_cast<size_t>(got);
    }
    text.resize(filled);
    if (text.size() > maxBytes) return fail(ReadFileStatus::TooLarge, fmt::format("limit {}", maxBytes));
    out = std::move(text);
    if (error) error->clear();
    return ReadFileStatus::Ok;
}

bool FileExists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

bool RemoveFile(const std::string& path) {
    if (::unlink(path.c_str()) == 0 || errno == ENOENT) return true;
    LogFailure("Delete", path, "unlink", errno);
    return false;
}

bool WriteFileAtomic(const std::string& path, std::string_view contents) {
    const std::string temp = path + ".tmp";
    if (const char* step = WriteFlushed(temp, contents)) {
        const int error = errno;
        ::unlink(temp.c_str());
        LogFailure("Save", path, step, error);
        return false;
    }
    if (!Rename(temp, path)) {
        const int error = errno;
        ::unlink(temp.c_str());
        LogFailure("Save", path, "rename", error);
        return false;
    }
    if (!FlushFolder(path)) {
        // The new file is in place but may not survive a power cut: report the save as failed.
        LogFailure("Save", path, "flush folder", errno);
        return false;
    }
    return true;
}

std::string BackupPathFor(const std::string& path) { return path + ".bak"; }

bool KeepBackup(const std::string& path) {
    if (!KeepBackupUnflushed(path)) return false;
    if (!FlushFolder(path)) {
        LogFailure("Backup", path, "flush folder", errno);
        return false;
    }
    return true;
}

void SetFolderFlushHook(std::function<void(const std::string& folder)> hook) { FolderFlushHook() = std::move(hook); }

bool SaveFileAtomic(const std::string& path, std::string_view contents) {
    if (!FileExists(path)) {
        const bool saved = WriteFileAtomic(path, contents);
        SeparateBackup(path);
        return saved;
    }
    // The new text is complete on disk before the old file becomes the backup: a save that fails
    // (a full disk) changes nothing, and the backup is never the live file under a second name.
    const std::string temp = path + ".tmp";
    const char* step = WriteFlushed(temp, contents);
    if (!step && !KeepBackupUnflushed(path)) {
        // The previous backup is still there; the new state matters more than a newer backup.
        Log::Warning(fmt::format("Saving {} without refreshing its backup", path));
    }
    if (!step && !Rename(temp, path)) step = "rename";
    if (step) {
        const int error = errno;
        ::unlink(temp.c_str());
        LogFailure("Save", path, step, error);
        SeparateBackup(path);
        return false;
    }
    // One folder flush makes both renames durable.
    if (!FlushFolder(path)) {
        LogFailure("Save", path, "flush folder", errno);
        return false;
    }
    return true;
}

bool AppendToFile(const std::string& path, std::string_view contents, std::string* error) {
    // No link is followed and nothing but a regular file is appended to (a FIFO would block).
    FileDescriptor fd(::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644));
    std::string reason;
    struct stat info {};
    if (fd.get() < 0) reason = errno == ELOOP ? "a link, not a file" : ErrnoText(errno);
    else if (::fstat(fd.get(), &info) != 0) reason = ErrnoText(errno);
    else if (!S_ISREG(info.st_mode)) reason = "not a regular file";
    else if (!WriteAll(fd.get(), contents)) reason = ErrnoText(errno);
    else if (!fd.Close()) reason = ErrnoText(errno);
    if (error) *error = reason;
    return reason.empty();
}

std::string MoveAside(const std::string& path, std::string_view reason) { return SetAside(path, reason, false); }
std::string LinkAside(const std::string& path, std::string_view reason) { return SetAside(path, reason, true); }

} // namespace engine
