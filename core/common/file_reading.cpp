/*
 * Opens files for reading only after checking that they are regular files, and reads such a file
 * whole. FileDescriptor owns one descriptor and closes it when destroyed or overwritten by a move,
 * so each early return in OpenRegularFile closes the file. ReadRegularFile takes the descriptor
 * and size from OpenRegularFile and reads up to that size.
 */
#include "core/common/file_reading.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace corvane {

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
    if (this != &other) {
        // The self-check above keeps a self-move from closing the descriptor it would then keep.
        if (fd_ >= 0) ::close(fd_);
        fd_ = other.Release();
    }
    return *this;
}

FileDescriptor::~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
}

FileDescriptor OpenRegularFile(const std::string& path, uint64_t& size, std::string& error) {
    // Zeroed first, so every failure leaves a size of 0.
    size = 0;
    if (path.empty()) {
        error = "No file name was given.";
        return {};
    }
    // Not blocking: opening a FIFO for reading would otherwise wait for a writer.
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (!file.IsOpen()) {
        error = path + " could not be opened: " + std::strerror(errno);
        return {};
    }
    struct stat st {};
    if (::fstat(file.Get(), &st) != 0) {
        error = path + " could not be read: " + std::strerror(errno);
        return {};
    }
    if (S_ISDIR(st.st_mode)) {
        error = path + " is a folder, not a file.";
        return {};
    }
    if (!S_ISREG(st.st_mode)) {
        error = path + " is not a regular file.";
        return {};
    }
    const int flags = ::fcntl(file.Get(), F_GETFL);
    // Blocking mode is restored for the reads that follow; a failure here is ignored.
    if (flags >= 0) ::fcntl(file.Get(), F_SETFL, flags & ~O_NONBLOCK);
    size = static_cast<uint64_t>(st.st_size);
    return file;
}

bool ReadRegularFile(const std::string& path, uint64_t maxBytes, std::string& data, std::string& error) {
    data.clear();
    uint64_t size = 0;
    const FileDescriptor file = OpenRegularFile(path, size, error);
    if (!file.IsOpen()) return false;
    // A file of exactly maxBytes is still read.
    if (size > maxBytes) {
        error = path + " is too large (" + std::to_string(size) + " bytes; at most " + std::to_string(maxBytes) +
                " are read).";
        return false;
    }
    data.resize(static_cast<size_t>(size));
    size_t done = 0;
    // A file that grows while it is read is cut at its size when opened.
    while (done < data.size()) {
        const ssize_t n = ::read(file.Get(), data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            error = path + " could not be read: " + std::strerror(errno);
            data.clear();
            return false;
        }
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    // A file that shrank since it was opened ends the loop at end of file; opened at 100 bytes and
    // cut to 60, data holds 60 bytes and the call succeeds.
    data.resize(done);
    return true;
}

}  // namespace corvane
