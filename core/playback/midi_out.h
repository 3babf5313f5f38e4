#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/playback/midi_device.h"

namespace corvane {

class Prompts;

// The one MIDI output the program makes sound through: the choice in the MIDI Out menu, the
// open device, and the sends. With no device open every send does nothing and says nothing.
class MidiOut {
public:
    MidiOut(MidiDeviceLayer& devices, Prompts& prompts) : devices_(devices), prompts_(prompts) {}

    std::unique_ptr<MidiOutDevice> outHandle;  // empty: no device open
    int nPortout = 1;     // menu entry: 0 none, 1 the built-in synthesizer, k >= 2 port k - 2
    int nOutDevices = 0;  // number of system output ports
    int lastResult = 0;   // result of the most recent device call
    int checkedEntry = 0; // the menu entry that carries the check mark

    bool IsOpen() const { return outHandle != nullptr; }

    void MidiOut_Close();
    void MidiOut_Open(int deviceId);
    void MidiOut_OpenSelected();
    bool MidiOut_ShortMsg(uint32_t message);
    bool MidiOut_Controller(int channel, int controller, int value);
    void MidiOut_SendHex(std::string_view text);
    void MidiOut_LongMsg(const std::string& bytes);
    void MidiOut_ShowError(int result, const std::string& problem = {});
    // Lists the devices and opens the saved choice; returns the captions of entries 0 .. n+1.
    std::vector<std::string> BuildMidiOutMenu();
    // Makes menu entry `index` the output: closes the open device, keeps the choice and opens it.
    void ChooseEntry(int index);
    // Notes and sounds off, expression full and pitch bend centred on every channel.
    void AllChannelsOff();

private:
    MidiDeviceLayer& devices_;
    Prompts& prompts_;
};

// Pitch bend at its centre on a channel: value 8192, sent as LSB 0 and MSB 64.
constexpr int kPitchBendCentreMsb = 64;
inline uint32_t PitchBendCentre(int channel) {
    return static_cast<uint32_t>(0xE0 + channel + kPitchBendCentreMsb * 65536);
}

// The text of a device error for the user.
std::string MidiErrorText(int result);

}  // namespace corvane
