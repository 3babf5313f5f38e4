#include "core/common/safe_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>
#include <string_view>

namespace corvane {

namespace {

// The folder part of a path ("." for a bare name, "/" for a file at the root).
std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return path.substr(0, slash == 0 ? 1 : slash);
}

std::string NameOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Flushes a folder's entries, so that a rename in it survives a power cut.
void SyncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Temporary files are named ".NAME.corvane-PID-XXXXXXXX" beside the file they replace, so that
// the program that made one is known.
constexpr char kTempMark[] = ".corvane-";
constexpr int kRandomLetters = 8;

std::string TempPrefix(const std::string& target) {
    const std::string folder = FolderOf(target);
    return (target.find('/') == std::string::npos ? std::string() : folder + "/") + "." + NameOf(target) + kTempMark;
}

// Removes the temporary files left beside `target` by programs that ended in the middle of
// writing it (a crash, a kill). A file whose program still runs is never touched.
void RemoveAbandonedTempFiles(const std::string& target) {
    const std::string folder = FolderOf(target);
    const std::string start = "." + NameOf(target) + kTempMark;
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name.size() <= start.size() || name.substr(0, start.size()) != start) continue;
        const std::string_view rest = name.substr(start.size());
        const size_t dash = rest.find('-');
        if (dash == 0 || dash == std::string_view::npos || dash > 9 || rest.size() - dash - 1 != kRandomLetters) continue;
        long pid = 0;
        for (const char c : rest.substr(0, dash)) {
            if (c < '0' || c > '9') {
                pid = 0;
                break;
            }
            pid = pid * 10 + (c - '0');
        }
        if (pid <= 0 || pid == ::getpid()) continue;
        // Gone for certain only when the system says there is no such process.
        if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
        (void)::unlinkat(::dirfd(dir), entry->d_name, 0);
    }
    ::closedir(dir);
}

}  // namespace

SafeFileWriter::~SafeFileWriter() { Abandon(); }

bool SafeFileWriter::Fail(Stage stage, const std::string& action, int error) {
    Abandon();
    stage_ = stage;
    action_ = action;
    error_ = error;
    return false;
}

std::string SafeFileWriter::ErrorText() const {
    return error_ == 0 ? action_ : action_ + ": " + std::strerror(error_);
}

bool SafeFileWriter::Begin(const std::string& path, Link linkAtPath) {
    Abandon();
    stage_ = Stage::None;
    path_ = path;
    target_ = path;
    struct stat link {};
    bool exists = ::lstat(path.c_str(), &link) == 0;
    // A link that is replaced is no file whose owner and permissions the new one keeps.
    if (exists && S_ISLNK(link.st_mode) && linkAtPath == Link::Replace) exists = false;
    if (exists && S_ISLNK(link.st_mode)) {
        std::error_code ec;
        const auto resolved = std::filesystem::canonical(path, ec);
        if (ec) {
            const bool loop = ec == std::errc::too_many_symbolic_link_levels;
            return Fail(Stage::Refused,
                        path + (loop ? " is a link that leads round in a loop" : " is a link to a file that does not exist") +
                            "; it is left as it is.",
                        0);
        }
        target_ = resolved.string();
    }
    struct stat old {};
    const bool replacing = exists && ::stat(target_.c_str(), &old) == 0;
    if (replacing) {
        if (!S_ISREG(old.st_mode)) {
            return Fail(Stage::Refused,
                        path + (S_ISDIR(old.st_mode) ? " is a folder" : " is not a regular file") +
                            "; it is left as it is.",
                        0);
        }
        // No write permission for anybody, or none for this user: the user meant to keep it.
        if ((old.st_mode & 0222) == 0 || ::access(target_.c_str(), W_OK) != 0) {
            return Fail(Stage::Refused, path + " is read-only", 0);
        }
    }
    const std::string folder = FolderOf(target_);
    RemoveAbandonedTempFiles(target_);
    const std::string prefix = TempPrefix(target_) + std::to_string(::getpid()) + "-";
    // A name no other file has: created exclusively, with the usual permissions of a new file
    // (the process's file mode mask applies, as for any file the user creates).
    std::random_device seed;
    std::mt19937_64 random(seed());
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = prefix;
        for (int i = 0; i < kRandomLetters; ++i) name += kLetters[random() % (sizeof kLetters - 1)];
        fd_ = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ >= 0) {
            temp_ = name;
            break;
        }
        if (errno != EEXIST) return Fail(Stage::Create, "Could not create a file in " + folder, errno);
    }
    if (fd_ < 0) return Fail(Stage::Create, "Could not create a file in " + folder, EEXIST);

    // The new file keeps the owner, group and permissions of the one it replaces. Only the
    // system's administrator may give a file away; a group the user belongs to is kept.
    if (replacing) {
        if (::fchown(fd_, old.st_uid, old.st_gid) != 0) (void)::fchown(fd_, static_cast<uid_t>(-1), old.st_gid);
        if (::fchmod(fd_, old.st_mode & 07777) != 0) {
            return Fail(Stage::Create, "Could not set the permissions of " + temp_, errno);
        }
    }
    return true;
}

bool SafeFileWriter::Write(const void* data, size_t size) {
    if (fd_ < 0) return false;
    const auto* bytes = static_cast<const uint8_t*>(data);
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd_, bytes + done, size - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return Fail(Stage::Write, "Could not write " + path_, errno);
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

bool SafeFileWriter::WriteAt(uint64_t offset, const void* data, size_t size) {
    if (fd_ < 0) return false;
    const auto* bytes = static_cast<const uint8_t*>(data);
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::pwrite(fd_, bytes + done, size - done, static_cast<off_t>(offset + done));
        if (n < 0) {
            if (errno == EINTR) continue;
            return Fail(Stage::Write, "Could not write " + path_, errno);
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

bool SafeFileWriter::Commit() {
    if (fd_ < 0) return false;
    if (::fsync(fd_) != 0) return Fail(Stage::Flush, "Could not write " + path_, errno);
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) return Fail(Stage::Flush, "Could not write " + path_, errno);
    if (::rename(temp_.c_str(), target_.c_str()) != 0) return Fail(Stage::Replace, "Could not replace " + path_, errno);
    temp_.clear();
    SyncFolder(FolderOf(target_));
    return true;
}

void SafeFileWriter::Abandon() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!temp_.empty()) {
        ::unlink(temp_.c_str());
        temp_.clear();
    }
}

bool ReplaceFileContents(const std::string& path, const void* data, size_t size, std::string& error,
                         SafeFileWriter::Link link) {
    SafeFileWriter file;
    if (file.Begin(path, link) && file.Write(data, size) && file.Commit()) return true;
    error = file.ErrorText();
    return false;
}

}  // namespace corvane
