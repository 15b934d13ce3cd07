#include "platform/io/files.h"

#include <cerrno>
#include <filesystem>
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

// Writes and flushes a new file; on failure returns the step that failed and leaves errno set.
const char* WriteFlushed(const std::string& path, std::string_view contents) {
    FileDescriptor fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (fd.get() < 0) return "create";
    if (!WriteAll(fd.get(), contents)) return "write";
    if (::fsync(fd.get()) != 0) return "flush";
    if (!fd.Close()) return "close";
    return nullptr;
}

bool FlushFolder(const std::string& path) {
    FileDescriptor fd(::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return fd.get() >= 0 && ::fsync(fd.get()) == 0;
}

void LogFailure(std::string_view what, const std::string& path, std::string_view step, int error) {
    Log::Error(fmt::format("{} failed: {} ({}: {})", what, path, step, ErrnoText(error)));
}

// Hard link `from` to `to`, or a flushed copy where the file system has no links.
bool LinkOrCopy(const std::string& from, const std::string& to, std::string_view what) {
    if (::link(from.c_str(), to.c_str()) == 0) return true;
    const int linkError = errno;
    if (linkError != EPERM && linkError != EXDEV && linkError != EMLINK && linkError != ENOTSUP &&
        linkError != EOPNOTSUPP && linkError != ENOSYS) {
        LogFailure(what, from, "link", linkError);
        return false;
    }
    std::string contents;
    if (ReadWholeFile(from, contents) != ReadFileStatus::Ok) return false;
    // O_EXCL keeps the no-overwrite promise of link().
    FileDescriptor fd(::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
    const char* step = nullptr;
    if (fd.get() < 0) step = "create";
    else if (!WriteAll(fd.get(), contents)) step = "write";
    else if (::fsync(fd.get()) != 0) step = "flush";
    else if (!fd.Close()) step = "close";
    if (!step) return true;
    const int error = errno;
    if (std::string_view(step) != "create") ::unlink(to.c_str());
    LogFailure(what, from, step, error);
    return false;
}

bool KeepBackupUnflushed(const std::string& path) {
    const std::string backup = BackupPathFor(path);
    const std::string staging = backup + ".tmp";
    ::unlink(staging.c_str());
    if (!LinkOrCopy(path, staging, "Backup")) return false;
    if (::rename(staging.c_str(), backup.c_str()) != 0) {
        const int error = errno;
        ::unlink(staging.c_str());
        LogFailure("Backup", path, "rename", error);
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

std::string SetAside(const std::string& path, std::string_view reason, bool keepOriginal) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string aside = AsideName(path, reason, attempt);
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

} // namespace

ReadFileStatus ReadWholeFile(const std::string& path, std::string& out, size_t maxBytes, std::string* error) {
    auto fail = [&](ReadFileStatus status, std::string reason) {
        if (status != ReadFileStatus::Missing) Log::Warning(fmt::format("Could not read {}: {}", path, reason));
        if (error) *error = std::move(reason);
        return status;
    };
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) {
        const int e = errno;
        return fail(e == ENOENT ? ReadFileStatus::Missing : ReadFileStatus::Failed, ErrnoText(e));
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) return fail(ReadFileStatus::Failed, ErrnoText(errno));
    if (!S_ISREG(info.st_mode)) return fail(ReadFileStatus::Failed, "not a regular file");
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
    if (::rename(temp.c_str(), path.c_str()) != 0) {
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

bool SaveFileAtomic(const std::string& path, std::string_view contents) {
    // The folder flush at the end of WriteFileAtomic also makes the backup's rename durable.
    if (FileExists(path) && !KeepBackupUnflushed(path)) return false;
    return WriteFileAtomic(path, contents);
}

std::string MoveAside(const std::string& path, std::string_view reason) { return SetAside(path, reason, false); }
std::string LinkAside(const std::string& path, std::string_view reason) { return SetAside(path, reason, true); }

} // namespace engine
