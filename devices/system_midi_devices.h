#pragma once

#include <string>
#include <vector>

#include "core/playback/midi_device.h"

namespace corvane {

// The outputs of this computer: the built-in synthesizer (-1) and the system's MIDI output
// ports (0 .. n-1, as RtMidi names them). Without MIDI support in the system the port list is
// empty, quietly.
class SystemMidiDevices : public MidiDeviceLayer {
public:
    SystemMidiDevices();
    int NumDevs() override { return static_cast<int>(ports_.size()); }
    int GetDevCaps(int id, std::string& name) override;
    int Open(int id, std::unique_ptr<MidiOutDevice>& device, std::string& problem) override;

private:
    std::vector<std::string> ports_;
};

}  // namespace corvane
