/*
 * Checks how MidiOut builds its output menu and opens devices through a recording device layer. It
 * also checks how failed opens are reported through scripted prompts and how hex text and channel
 * resets become device messages. The menu is "Device not enabled", then the built-in synthesizer
 * (device ID -1), then one entry per system port, where entry n opens device n - 2. nPortout holds
 * the saved entry and checkedEntry the marked one. BuildMidiOutMenu opens the saved entry's
 * device, and ChooseEntry closes the current one and opens another. Every send is dropped while no
 * device is open.
 */
#include "core/playback/midi_out.h"

#include <gtest/gtest.h>

#include "tests/support/recording_midi_device.h"
#include "tests/support/scripted_prompts.h"

namespace corvane {
namespace {

using test::ScriptedPrompts;

// The device layer and the prompts are declared before out because members are built in
// declaration order, and out is built from both.
struct Port {
    RecordingDeviceLayer devices;
    ScriptedPrompts prompts;
    MidiOut out{devices, prompts};
};

TEST(MidiOutMenu, ListsNoneTheBuiltInSynthesizerAndThePorts) {
    struct Case {
        const char* name;
        std::vector<std::string> ports;
        int savedPortout;
        std::map<int, int> capsResults;
        std::vector<std::string> captions;
        int checked, opened;  // opened: device ID, or -2 for none
    } const cases[] = {
        {"no system ports", {}, 1, {}, {"Device not enabled", "Built-in synthesizer"}, 1, -1},
        {"the saved port", {"Port A", "Port B"}, 3, {}, {"Device not enabled", "Built-in synthesizer", "Port A", "Port B"}, 3, 1},
        {"a port that is gone: the last one", {"Port A"}, 5, {}, {"Device not enabled", "Built-in synthesizer", "Port A"}, 2, 0},
        {"no device chosen", {"Port A"}, 0, {}, {"Device not enabled", "Built-in synthesizer", "Port A"}, 0, -2},
        {"a port without readable capabilities", {"Port A", "Port B"}, 2, {{1, kMidiNoDriver}},
         {"Device not enabled", "Built-in synthesizer", "Port A", "Unknown device #:1"}, 2, 0},
        {"no name for the synthesizer", {}, 1, {{-1, kMidiNotEnabled}},
         {"Device not enabled", "Unknown device #:-1"}, 1, -1},
    };
    // A saved entry past the end falls back to the last entry: 5 with one port checks entry 2 and
    // opens device 0. A saved 0 opens nothing. A port whose capabilities cannot be read still gets
    // an entry, named "Unknown device #:" with its ID.
    for (const Case& k : cases) {
        Port p;
        p.devices.names = k.ports;
        p.devices.capsResults = k.capsResults;
        p.out.nPortout = k.savedPortout;
        EXPECT_EQ(p.out.BuildMidiOutMenu(), k.captions) << k.name;
        EXPECT_EQ(p.out.nOutDevices, static_cast<int>(k.ports.size())) << k.name;
        EXPECT_EQ(p.out.checkedEntry, k.checked) << k.name;
        if (k.opened == -2) {
            EXPECT_TRUE(p.devices.opened.empty()) << k.name;
            EXPECT_FALSE(p.out.IsOpen()) << k.name;
        } else {
            EXPECT_EQ(p.devices.opened, std::vector<int>{k.opened}) << k.name;
            EXPECT_TRUE(p.out.IsOpen()) << k.name;
        }
        EXPECT_TRUE(p.prompts.messages.empty()) << k.name;
    }
}

// With no saved entry set, building the menu opens the built-in synthesizer, so the opened list
// starts with -1.
TEST(MidiOutMenu, ChoosingEntries) {
    Port p;
    p.devices.names = {"Port A", "Port B"};
    p.out.BuildMidiOutMenu();

    p.out.ChooseEntry(3);
    EXPECT_EQ(p.devices.opened, (std::vector<int>{-1, 1}));
    EXPECT_EQ(p.out.nPortout, 3);
    EXPECT_EQ(p.out.checkedEntry, 3);

    p.out.ChooseEntry(3);  // the chosen entry again: closed and opened again
    EXPECT_EQ(p.devices.opened, (std::vector<int>{-1, 1, 1}));

    p.out.ChooseEntry(0);
    EXPECT_FALSE(p.out.IsOpen());
    EXPECT_EQ(p.out.nPortout, 0);
    // The packed message has status 0x90 in its low byte, then note 0x3C and velocity 0x40. It
    // returns false because no device takes it.
    EXPECT_FALSE(p.out.MidiOut_ShortMsg(0x403C90)) << "nothing reaches a device";
    p.out.MidiOut_SendHex("F0 7E 7F 09 01 F7");
    p.out.AllChannelsOff();
    EXPECT_TRUE(p.devices.log.empty());
    EXPECT_TRUE(p.prompts.messages.empty());
}

// Each failed open of port 0 is reported under the title "MIDI ERROR", except an allocated device,
// which gives no message at all. With no driver, the device layer's problem text is appended on a
// new line. An unknown code, here 7, gets the generic message.
TEST(MidiOutMenu, AFailedOpenLeavesNoDeviceAndSaysWhy) {
    struct Case {
        int result;
        std::string problem;
        std::vector<std::string> messages;
    } const cases[] = {
        {kMidiAllocated, "", {}},  // a device in use elsewhere: no message at all
        {kMidiNoDriver, "No General MIDI soundfont was found.", {"Driver not found!\nNo General MIDI soundfont was found."}},
        {kMidiNotReady, "", {"Hardware not ready! "}},
        {kMidiBadDeviceId, "", {"Bad Device ID! "}},
        {kMidiOutOfMemory, "", {"Out of memory!"}},
        {7, "", {"Unexpected error!"}},
    };
    for (const Case& k : cases) {
        Port p;
        p.devices.names = {"Port A"};
        p.devices.openResults[0] = k.result;
        p.devices.problems[0] = k.problem;
        // Saving entry 0 first keeps BuildMidiOutMenu from opening anything, so the only open
        // tried is the failing one that ChooseEntry makes.
        p.out.nPortout = 0;
        p.out.BuildMidiOutMenu();
        p.out.ChooseEntry(2);
        EXPECT_FALSE(p.out.IsOpen()) << k.result;
        EXPECT_EQ(p.out.nPortout, 0) << "saved as no device";
        EXPECT_EQ(p.out.checkedEntry, 2) << "the check mark stays on the chosen entry";
        EXPECT_EQ(p.prompts.messages, k.messages) << k.result;
        for (const auto& title : p.prompts.titles) EXPECT_EQ(title, "MIDI ERROR");
        p.out.MidiOut_Controller(0, 7, 100);
        EXPECT_TRUE(p.devices.log.empty()) << "songs then play silently";
    }
}

TEST(MidiOutSends, HexTextBecomesShortAndSystemExclusiveMessages) {
    struct Case {
        std::string text;
        std::vector<SentMessage> sent;
    } const cases[] = {
        {"F0 7E 7F 09 01 F7", {Long({0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7})}},
        {"F0 7E 7F 09 01 F7 ", {Long({0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7})}},
        {"90 3C 40 80 3C 00", {Short(0x90, 0x3C, 0x40), Short(0x80, 0x3C, 0x00)}},
        {"F0 43 10", {}},                          // an exclusive run without its F7
        {"B0 07", {Short(0xB0, 0x07, 0)}},         // a missing data byte counts as 0
        {"C0 05 06 07", {Short(0xC0, 0x05, 0x06)}},  // a third data byte is dropped
        {"3C 40 90 3C 40", {Short(0x90, 0x3C, 0x40)}},  // data before any status is dropped
        {"B0 07 64 F0 41 F7 22 C1 03", {Short(0xB0, 0x07, 0x64), Long({0xF0, 0x41, 0xF7}), Short(0xC1, 0x03, 0)}},
        {"", {}},
    };
    // A fresh port per case opens the default device, so the log holds only what that one text
    // produced. A trailing blank after the last byte changes nothing.
    for (const Case& k : cases) {
        Port p;
        p.out.BuildMidiOutMenu();
        p.out.MidiOut_SendHex(k.text);
        EXPECT_EQ(p.devices.log, k.sent) << k.text;
    }
}

// System exclusive runs of 255 bytes or fewer are sent whole, and longer ones are dropped without
// a prompt.
TEST(MidiOutSends, SystemExclusiveMessagesUpTo255Bytes) {
    for (const size_t size : {255u, 256u, 300u}) {
        Port p;
        p.out.BuildMidiOutMenu();
        std::string text = "F0 ";
        // F0, then size - 2 filler bytes, then F7 make exactly size bytes: for 255 that is 253
        // fillers.
        for (size_t i = 0; i + 2 < size; ++i) text += "11 ";
        text += "F7";
        p.out.MidiOut_SendHex(text);
        if (size <= 255) {
            ASSERT_EQ(p.devices.log.size(), 1u);
            EXPECT_EQ(p.devices.log[0].bytes.size(), size);
        } else {
            EXPECT_TRUE(p.devices.log.empty()) << size << " bytes are dropped";
        }
        EXPECT_TRUE(p.prompts.messages.empty());
    }
}

// For each of the 16 channels, in order, four messages go out: controller 123 (all notes off),
// controller 120 (all sound off), expression 11 at 127, and pitch bend centred at 64. That makes
// 64 messages in all.
TEST(MidiOutSends, AllChannelsOffSilencesEveryChannel) {
    Port p;
    p.out.BuildMidiOutMenu();
    p.out.AllChannelsOff();
    std::vector<SentMessage> expected;
    for (int c = 0; c < 16; ++c) {
        expected.push_back(Short(0xB0 + c, 123, 0));
        expected.push_back(Short(0xB0 + c, 120, 0));
        expected.push_back(Short(0xB0 + c, 11, 127));
        expected.push_back(Short(0xE0 + c, 0, 64));
    }
    EXPECT_EQ(p.devices.log, expected);
}

}  // namespace
}  // namespace corvane
