#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace corvane {

// Result codes of device calls, numbered as the program reports them.
enum MidiResult : int {
    kMidiOk = 0,
    kMidiBadDeviceId = 2,
    kMidiNotEnabled = 3,
    kMidiAllocated = 4,
    kMidiInvalidHandle = 5,
    kMidiNoDriver = 6,
    kMidiStillPlaying = 65,
    kMidiNoMap = 66,
    kMidiNotReady = 67,
    kMidiNoDevice = 68,
    kMidiOutOfMemory = -1,
};

// The device ID of the built-in synthesizer; the system's output ports are 0 .. n-1.
constexpr int kBuiltInSynthesizer = -1;

// An open MIDI output.
class MidiOutDevice {
public:
    virtual ~MidiOutDevice() = default;
    // A short message packed as status + data1 * 256 + data2 * 65536.
    virtual int ShortMsg(uint32_t message) = 0;
    // One system-exclusive message, F0 .. F7 included. The bytes are used before it returns.
    virtual int LongMsg(const uint8_t* bytes, size_t count) = 0;
};

// The outputs the system offers.
class MidiDeviceLayer {
public:
    virtual ~MidiDeviceLayer() = default;
    // Number of output ports, device IDs 0 .. n-1.
    virtual int NumDevs() = 0;
    // The product name of a device (-1: the built-in synthesizer); a result code.
    virtual int GetDevCaps(int id, std::string& name) = 0;
    // Opens a device; on failure a result code and, where known, why, in `problem`.
    virtual int Open(int id, std::unique_ptr<MidiOutDevice>& device, std::string& problem) = 0;
};

}  // namespace corvane
