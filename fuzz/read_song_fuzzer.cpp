// Feeds arbitrary bytes to the song reader, then builds the file the writer would save and
// reads that back: neither may crash, hang, read outside the data or allocate without bound.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/common/prompts.h"
#include "core/songstore/midi_file_reader.h"
#include "core/songstore/midi_file_writer.h"
#include "core/songstore/song.h"

namespace {

class QuietPrompts : public corvane::Prompts {
public:
    void Message(const std::string&, Icon, const std::string&) override {}
    bool OkCancel(const std::string&) override { return true; }
    bool YesNo(const std::string&) override { return true; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QuietPrompts prompts;
    corvane::Song song;
    song.lyricEventType = (size % 2) ? corvane::kTextEvent : corvane::kLyricEvent;
    if (!corvane::ReadSongBytes(song, "fuzz.mid", data, size, prompts)) return 0;
    // Thousands of announced tracks would only make each run slow, not find more.
    if (song.trackCount > 64) song.trackCount = 64;
    const std::vector<uint8_t> written = corvane::BuildSongFile(song);
    corvane::Song again;
    corvane::ReadSongBytes(again, "again.mid", written.data(), written.size(), prompts);
    return 0;
}
