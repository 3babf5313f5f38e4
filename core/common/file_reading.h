#pragma once

#include <cstdint>
#include <string>

namespace corvane {

// An open file descriptor that closes itself.
class FileDescriptor {
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.Release()) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept;
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor();

    int Get() const { return fd_; }
    bool IsOpen() const { return fd_ >= 0; }
    int Release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_ = -1;
};

// Opens `path` for reading only when it is a regular file (through links): a folder, a FIFO, a
// device or a socket is refused without waiting on it. On failure the descriptor is closed and
// `error` holds a sentence naming the file. `size` receives the file's length.
FileDescriptor OpenRegularFile(const std::string& path, uint64_t& size, std::string& error);

// Reads a whole regular file of at most `maxBytes` bytes into `data`; a larger file is refused.
bool ReadRegularFile(const std::string& path, uint64_t maxBytes, std::string& data, std::string& error);

}  // namespace corvane
