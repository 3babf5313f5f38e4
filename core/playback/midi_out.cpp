/*
 * Sends the program's MIDI output through the one device held in outHandle, and records the
 * outcome of the latest device call in lastResult. A menu entry maps to a device id as entry minus
 * 2, so entry 1 opens id -1 and entry 0 opens nothing. Every send checks outHandle first. SendHex
 * splits a hex byte stream into short messages and system-exclusive blocks.
 */
#include "core/playback/midi_out.h"

#include "core/common/prompts.h"
#include "core/songstore/hex_text.h"

namespace corvane {

// Maps each known result code to its text; any other code gives "Unexpected error!".
std::string MidiErrorText(int result) {
    switch (result) {
        case kMidiBadDeviceId: return "Bad Device ID! ";
        case kMidiNotEnabled: return "Device not enabled!";
        case kMidiInvalidHandle: return "Invalid Device Handle!";
        case kMidiNoDriver: return "Driver not found!";
        case kMidiStillPlaying: return "Device still playing!";
        case kMidiNoMap: return "MIDI Mapper device not found!";
        case kMidiNotReady: return "Hardware not ready! ";
        case kMidiNoDevice: return "Device not present!";
        case kMidiOutOfMemory: return "Out of memory!";
        default: return "Unexpected error!";
    }
}

void MidiOut::MidiOut_Close() {
    // Closing with nothing open records kMidiInvalidHandle, but no message is shown.
    lastResult = outHandle ? kMidiOk : kMidiInvalidHandle;
    outHandle.reset();
}

void MidiOut::MidiOut_Open(int deviceId) {
    // The old device is closed first. When the open fails, the error is shown and the choice falls
    // back to entry 0, so no device stays open.
    MidiOut_Close();
    std::string problem;
    lastResult = devices_.Open(deviceId, outHandle, problem);
    if (lastResult != kMidiOk) {
        MidiOut_ShowError(lastResult, problem);
        outHandle.reset();
        nPortout = 0;
    }
}

void MidiOut::MidiOut_OpenSelected() {
    if (nPortout <= 0) return;
    // Entry 1 opens id -1 and entry 3 opens id 1. Entry 0 opens nothing.
    MidiOut_Open(nPortout - 2);
}

bool MidiOut::MidiOut_ShortMsg(uint32_t message) {
    if (!outHandle) return false;
    lastResult = outHandle->ShortMsg(message);
    return lastResult == kMidiOk;
}

bool MidiOut::MidiOut_Controller(int channel, int controller, int value) {
    // Controller message packed low byte first: 176 + channel, then the controller, then the
    // value. For example, channel 2, controller 7, value 100 gives 178 + 1792 + 6553600 = 6555570.
    return MidiOut_ShortMsg(static_cast<uint32_t>(176 + channel + controller * 256 + value * 65536));
}

// Bytes above 127 start a new status. The next two bytes are its data, and any further ones are
// ignored. A message goes out only when the next status byte, an F0 or the end arrives. For
// example, "90 3C 64 80 3C" sends note-on 60 velocity 100, then note-off 60 with its missing
// second byte sent as 0.
void MidiOut::MidiOut_SendHex(std::string_view text) {
    constexpr int kNone = -1;
    bool inExclusive = false;
    std::string exclusive;
    int status = 0;
    int data[2] = {kNone, kNone};
    auto sendPending = [&] {
        // A status of 0 means no status byte has been seen yet, at the start or after a
        // system-exclusive block, so stray data bytes are dropped.
        if (status == 0) return;
        const int d1 = data[0] == kNone ? 0 : data[0];
        const int d2 = data[1] == kNone ? 0 : data[1];
        MidiOut_ShortMsg(static_cast<uint32_t>(status + d1 * 256 + d2 * 65536));
    };
    for (const uint8_t b : HexTextBytes(text)) {
        // F0 flushes the pending message and then falls through to the exclusive branch, so F0
        // itself is the block's first byte.
        if (b == 0xF0) {
            sendPending();
            inExclusive = true;
            status = 0;
            data[0] = data[1] = kNone;
        }
        if (inExclusive) {
            exclusive.push_back(static_cast<char>(b));
            if (b == 0xF7) {
                MidiOut_LongMsg(exclusive);
                exclusive.clear();
                inExclusive = false;
            }
        } else if (b > 127) {
            sendPending();
            status = b;
            data[0] = data[1] = kNone;
        } else if (data[0] == kNone) {
            data[0] = b;
        } else if (data[1] == kNone) {
            data[1] = b;
        }
    }
    // A system-exclusive block with no closing F7 is never sent.
    sendPending();
}

void MidiOut::MidiOut_LongMsg(const std::string& bytes) {
    // The limit is 255 bytes, F0 and F7 included; longer messages are dropped silently.
    if (bytes.size() >= 256 || !outHandle) return;
    lastResult = outHandle->LongMsg(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

void MidiOut::MidiOut_ShowError(int result, const std::string& problem) {
    // kMidiAllocated shows no message.
    if (result == kMidiAllocated) return;
    std::string text = MidiErrorText(result);
    if (!problem.empty()) text += "\n" + problem;
    prompts_.Message(text, Prompts::Icon::Exclamation, "MIDI ERROR");
}

std::vector<std::string> MidiOut::BuildMidiOutMenu() {
    // Caption k belongs to entry k. Entry 0 is the disabled entry, and entry 1 upwards are ids -1
    // to n-1, so n ports give n+2 captions.
    nOutDevices = devices_.NumDevs();
    std::vector<std::string> captions = {"Device not enabled"};
    for (int id = -1; id < nOutDevices; ++id) {
        std::string name;
        captions.push_back(devices_.GetDevCaps(id, name) == kMidiOk ? name : "Unknown device #:" + std::to_string(id));
    }
    // A saved entry beyond the last port becomes the last port.
    if (nPortout > nOutDevices + 1) nPortout = nOutDevices + 1;
    checkedEntry = nPortout;
    // The device is dropped and the saved entry opened again, so a rebuilt list reopens the
    // current choice.
    outHandle.reset();
    MidiOut_OpenSelected();
    return captions;
}

void MidiOut::ChooseEntry(int index) {
    // With index 0 the device is closed and nothing is opened.
    if (nPortout != 0) MidiOut_Close();
    nPortout = index;
    checkedEntry = index;
    if (nPortout != 0) {
        MidiOut_Open(nPortout - 2);
    } else {
        MidiOut_Close();
    }
}

void MidiOut::AllChannelsOff() {
    // Controller 123 is all notes off and 120 is all sound off. Expression (11) is set to full.
    for (int channel = 0; channel < 16; ++channel) {
        MidiOut_Controller(channel, 123, 0);
        MidiOut_Controller(channel, 120, 0);
        MidiOut_Controller(channel, 11, 127);
        MidiOut_ShortMsg(PitchBendCentre(channel));
    }
}

}  // namespace corvane
