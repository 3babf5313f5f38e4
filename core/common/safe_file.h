#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace corvane {

// Replaces a file so that the old one stays whole until the new one is complete: the data go to
// a new temporary file in the target's folder, which is flushed to the disk, given the old
// file's permissions, owner and group (where the process may; the usual ones for a new file) and
// renamed over the target; then the folder is flushed. Through a symbolic link the linked file
// is replaced. A read-only file, and a target that is not a regular file (a folder, a FIFO, a
// device, a link to nothing), are refused and left as they are. On any failure the temporary
// file is removed and the old file is untouched.
class SafeFileWriter {
public:
    // Where a failure happened, for callers that number their steps.
    enum class Stage { None, Refused, Create, Write, Flush, Replace };
    // What a symbolic link at the path stands for: the user's own link to their song is
    // followed; the program's private files replace a link planted at their name by a file.
    enum class Link { Follow, Replace };

    SafeFileWriter() = default;
    SafeFileWriter(const SafeFileWriter&) = delete;
    SafeFileWriter& operator=(const SafeFileWriter&) = delete;
    ~SafeFileWriter();  // abandons an unfinished replacement

    // Starts replacing `path`. False when no temporary file could be made beside it.
    bool Begin(const std::string& path, Link link = Link::Follow);
    // Appends bytes to the new file.
    bool Write(const void* data, size_t size);
    // Writes bytes at an offset of the new file, leaving the append position alone.
    bool WriteAt(uint64_t offset, const void* data, size_t size);
    // Completes the replacement.
    bool Commit();
    // Removes the temporary file and leaves the target as it was.
    void Abandon();

    // After a failure: what failed, as a sentence naming the file, and the system's error number.
    Stage FailedStage() const { return stage_; }
    const std::string& FailedAction() const { return action_; }
    int Error() const { return error_; }
    // "ACTION: REASON", for a message; a refusal is one sentence.
    std::string ErrorText() const;
    const std::string& TempPath() const { return temp_; }

private:
    bool Fail(Stage stage, const std::string& action, int error);

    std::string path_;    // as the caller named it, for messages
    std::string target_;  // the file that is replaced: the path, or the file its link points to
    std::string temp_;
    int fd_ = -1;
    Stage stage_ = Stage::None;
    std::string action_;
    int error_ = 0;
};

// Replaces `path` with `size` bytes in one go; on failure `error` says why.
bool ReplaceFileContents(const std::string& path, const void* data, size_t size, std::string& error,
                         SafeFileWriter::Link link = SafeFileWriter::Link::Follow);

}  // namespace corvane
