#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/playback/midi_device.h"

namespace corvane {

// What reached a recording port: a short message, or a system-exclusive message.
struct SentMessage {
    bool isLong = false;
    uint32_t shortMessage = 0;
    std::vector<uint8_t> bytes;
    bool operator==(const SentMessage&) const = default;
};

inline SentMessage Short(uint32_t message) { return {false, message, {}}; }
inline SentMessage Short(int status, int data1, int data2) {
    return {false, static_cast<uint32_t>(status + data1 * 256 + data2 * 65536), {}};
}
inline SentMessage Long(std::vector<uint8_t> bytes) { return {true, 0, std::move(bytes)}; }

// A port that keeps every message sent to it, for tests and benchmarks, and calls `sent`
// (when set) as each message arrives.
class RecordingMidiDevice : public MidiOutDevice {
public:
    RecordingMidiDevice(std::vector<SentMessage>& log, std::function<void()>& sent) : log_(log), sent_(sent) {}
    int ShortMsg(uint32_t message) override {
        log_.push_back(Short(message));
        if (sent_) sent_();
        return kMidiOk;
    }
    int LongMsg(const uint8_t* bytes, size_t count) override {
        log_.push_back(Long(std::vector<uint8_t>(bytes, bytes + count)));
        if (sent_) sent_();
        return kMidiOk;
    }

private:
    std::vector<SentMessage>& log_;
    std::function<void()>& sent_;
};

// A set of recording ports with scripted names and open results.
class RecordingDeviceLayer : public MidiDeviceLayer {
public:
    std::vector<std::string> names;       // ports 0 .. n-1
    std::string builtInName = "Built-in synthesizer";
    std::map<int, int> capsResults;       // device ID -> result of GetDevCaps (default ok)
    std::map<int, int> openResults;       // device ID -> result of Open (default ok)
    std::map<int, std::string> problems;  // device ID -> why its open failed
    std::vector<SentMessage> log;         // everything sent to any port
    std::vector<int> opened;              // device IDs opened, in order
    std::function<void()> sent;           // called as each message arrives

    int NumDevs() override { return static_cast<int>(names.size()); }
    int GetDevCaps(int id, std::string& name) override {
        if (capsResults.count(id) != 0 && capsResults[id] != kMidiOk) return capsResults[id];
        if (id == kBuiltInSynthesizer) {
            name = builtInName;
            return kMidiOk;
        }
        if (id < 0 || id >= NumDevs()) return kMidiBadDeviceId;
        name = names[static_cast<size_t>(id)];
        return kMidiOk;
    }
    int Open(int id, std::unique_ptr<MidiOutDevice>& device, std::string& problem) override {
        if (openResults.count(id) != 0 && openResults[id] != kMidiOk) {
            problem = problems[id];
            return openResults[id];
        }
        if (id != kBuiltInSynthesizer && (id < 0 || id >= NumDevs())) return kMidiBadDeviceId;
        opened.push_back(id);
        device = std::make_unique<RecordingMidiDevice>(log, sent);
        return kMidiOk;
    }
};

}  // namespace corvane
