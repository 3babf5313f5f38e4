/*
 * Lists the system's MIDI output ports once, at construction, and only when the ALSA sequencer
 * device can be read and written. It then opens either one of those ports through RtMidi or, under
 * kBuiltInSynthesizer, the built-in synthesizer with live audio. Port ids index the names captured
 * at construction, so a port that appears later is not listed until a new object is made. Standard
 * error is silenced around every RtMidi and synthesizer call.
 */
#include "devices/system_midi_devices.h"

#include <rtmidi/RtMidi.h>
#include <unistd.h>

#include "devices/fluid_synth_device.h"
#include "devices/quiet_standard_error.h"

namespace corvane {

namespace {

// Unpacks the packed short message: the status is in the low byte, the first data byte is in the
// next byte and the second data byte is in the third.
class RtMidiPort : public MidiOutDevice {
public:
    explicit RtMidiPort(std::unique_ptr<RtMidiOut> out) : out_(std::move(out)) {}
    int ShortMsg(uint32_t message) override {
        const int status = message & 0xFF;
        std::vector<unsigned char> bytes = {static_cast<unsigned char>(status),
                                            static_cast<unsigned char>((message >> 8) & 0xFF)};
        // Program change (0xCn) and channel pressure (0xDn) carry one data byte; every other
        // status also sends the third byte. For example, 0x00403C90 sends 90 3C 40 and 0x000005C0
        // sends C0 05.
        if (status < 0xC0 || status > 0xDF) bytes.push_back(static_cast<unsigned char>((message >> 16) & 0xFF));
        return Send(bytes);
    }
    int LongMsg(const uint8_t* bytes, size_t count) override {
        return Send(std::vector<unsigned char>(bytes, bytes + count));
    }

private:
    int Send(const std::vector<unsigned char>& bytes) {
        try {
            out_->sendMessage(&bytes);
            return kMidiOk;
        } catch (const RtMidiError&) {
            return kMidiNotReady;
        }
    }
    std::unique_ptr<RtMidiOut> out_;
};

bool HasMidiSupport() {
    // Without the ALSA sequencer there are no ports to list.
    return ::access("/dev/snd/seq", R_OK | W_OK) == 0;
}

}  // namespace

SystemMidiDevices::SystemMidiDevices() {
    if (!HasMidiSupport()) return;
    QuietStandardError quiet;
    try {
        RtMidiOut out;
        const unsigned count = out.getPortCount();
        for (unsigned i = 0; i < count; ++i) ports_.push_back(out.getPortName(i));
    } catch (const RtMidiError&) {
        // A failing enumeration leaves the list empty rather than partly filled.
        ports_.clear();
    }
}

int SystemMidiDevices::GetDevCaps(int id, std::string& name) {
    // Checked before the range test, because the built-in id lies outside 0 .. n-1.
    if (id == kBuiltInSynthesizer) {
        name = "Built-in synthesizer";
        return kMidiOk;
    }
    if (id < 0 || id >= NumDevs()) return kMidiBadDeviceId;
    name = ports_[static_cast<size_t>(id)];
    return kMidiOk;
}

int SystemMidiDevices::Open(int id, std::unique_ptr<MidiOutDevice>& device, std::string& problem) {
    if (id == kBuiltInSynthesizer) {
        int result = kMidiOk;
        QuietStandardError quiet;
        // Opens at 44100 Hz with sound; on failure the device is null and `result` and `problem`
        // carry the reason.
        device = FluidSynthDevice::Open({}, true, 44100.0, result, problem);
        return result;
    }
    if (id < 0 || id >= NumDevs()) return kMidiBadDeviceId;
    QuietStandardError quiet;
    try {
        auto out = std::make_unique<RtMidiOut>();
        // The id indexes the names captured at construction; an RtMidi INVALID_PARAMETER error
        // maps to kMidiBadDeviceId and every other error maps to kMidiNotReady.
        out->openPort(static_cast<unsigned>(id), "Corvane");
        device = std::make_unique<RtMidiPort>(std::move(out));
        return kMidiOk;
    } catch (const RtMidiError& e) {
        problem = e.getMessage();
        return e.getType() == RtMidiError::INVALID_PARAMETER ? kMidiBadDeviceId : kMidiNotReady;
    }
}

}  // namespace corvane
