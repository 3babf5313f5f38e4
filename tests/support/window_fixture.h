#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <QAction>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/fake_clock.h"
#include "tests/support/modal.h"
#include "tests/support/recording_midi_device.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/smf_builder.h"
#include "ui/files/frm_dialog.h"
#include "ui/karaoke/frm_sequencer.h"
#include "ui/main/app_parts.h"
#include "ui/main/configuration_files.h"
#include "ui/main/mdi_main.h"

namespace corvane::test {

// A widget of the main window's karaoke window by its object name; a failure when there is none.
template <typename Widget>
Widget* Named(const mdiMain& window, const char* name) {
    auto* found = window.sequencer()->findChild<Widget*>(name);
    if (found == nullptr) ADD_FAILURE() << "The karaoke window has no " << name;
    return found;
}

// One run of the program: its parts on scripted prompts, a recording port and a fake clock, and
// its main window once opened. Tests that start the program again, or twice at once, hold several.
struct ProgramRun {
    ScriptedPrompts prompts;
    RecordingDeviceLayer devices;
    FakeClock clock;
    AppParts app{devices, prompts, clock};
    std::unique_ptr<mdiMain> window;

    ~ProgramRun() { End(); }

    // Builds the main window on these parts and shows it.
    void Open() {
        window = std::make_unique<mdiMain>(app);
        window->show();
    }
    // Starts as the program does: the settings read from `programFolder` (songs in `music`), the
    // window opened, `beforeStartUp` (what the command line sets) and the start-up with what the settings told.
    void Start(const std::filesystem::path& programFolder, const std::filesystem::path& music,
               const std::function<void(mdiMain&)>& beforeStartUp = {}) {
        app.settings.programFolder = programFolder.string() + "/";
        const std::vector<std::string> told = LoadConfiguration(app, music.string() + "/");
        Open();
        if (beforeStartUp) beforeStartUp(*window);
        window->StartUp(told);
    }
    // Ends the run as a crash would: the window goes without closing, so nothing asks or saves.
    void End() {
        app.song.MarkSaved();
        clock.onSleep = nullptr;
        window.reset();
    }
};

// A fresh folder for each test, named after the test and the process, removed at its end.
class FolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "." + info->name();
        std::replace(name.begin(), name.end(), '/', '_');
        folder_ = std::filesystem::temp_directory_path() / ("corvane-" + name + "-" + std::to_string(::getpid()));
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    // A file in the folder, by its name (or a path under it).
    std::string Path(const std::string& name) const { return (folder_ / name).string(); }
    // The folder as the settings hold folders: with a slash at the end.
    std::string Folder() const { return folder_.string() + "/"; }
    // Writes `bytes` to a file in the folder.
    void Write(const std::string& name, const Bytes& bytes) const {
        std::ofstream(folder_ / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // A file's bytes, empty when it cannot be read.
    static std::string Read(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }

    std::filesystem::path folder_;
};

// A main window on scripted prompts, a recording port and the fake clock, with the folder; a
// window test derives from it and keeps only its song, its settings and what it checks.
class WindowTest : public FolderTest {
protected:
    void SetUp() override {
        FolderTest::SetUp();
        BeforeWindow();
        run_.Open();
    }
    void TearDown() override {
        run_.End();
        FolderTest::TearDown();
    }
    // Settings, ports and files the window must find as it is built.
    virtual void BeforeWindow() {}

    // The karaoke window inside the main window.
    frmSequencer* seq() const { return window_->sequencer(); }
    // Loads a song of the folder as the File loader does; false when it was not loaded.
    bool Load(const std::string& name) {
        return window_->LoadSong(QString::fromStdString(folder_.string()), QString::fromStdString(name));
    }
    // A menu entry by its object name.
    QAction* Entry(const char* name) const { return window_->findChild<QAction*>(name); }
    // A menu of the main window by its object name ("mnuFilE"); a failure when there is none.
    QMenu* Menu(const char* name) const {
        auto* found = window_->findChild<QMenu*>(name);
        if (found == nullptr) ADD_FAILURE() << "The main window has no menu " << name;
        return found;
    }
    // Types `name` into the next file chooser and presses OK.
    static void ChooseInFileDialog(const std::string& name) {
        WhenModal<frmDialog>([name](frmDialog* d) {
            d->txtFileName->setText(QString::fromStdString(name));
            d->btnOK->click();
        });
    }
    // The karaoke window's widgets the tests use most, found by their object names.
    QPlainTextEdit* txtLyrics() const { return Named<QPlainTextEdit>(*window_, "txtLyrics"); }  // the lyrics editor
    QPushButton* btnPlay() const { return Named<QPushButton>(*window_, "btnPlay"); }            // Play and Stop
    QSpinBox* spnKey() const { return Named<QSpinBox>(*window_, "spnKey"); }          // the key, in semitones
    QSpinBox* spnTempo() const { return Named<QSpinBox>(*window_, "spnTempo"); }      // the tempo, in per cent
    QLabel* lblTimeFrom() const { return Named<QLabel>(*window_, "lblTimeFrom"); }    // the bar play starts from
    QLabel* lblBar() const { return Named<QLabel>(*window_, "lblBar"); }              // the bar playing
    QFrame* EditorWindow() const { return Named<QFrame>(*window_, "EditorWindow"); }  // the editor strip
    QLineEdit* Text() const { return Named<QLineEdit>(*window_, "Text"); }            // the in-place editor
    LyricsPageWidget* Lyrics() const { return Named<LyricsPageWidget>(*window_, "Lyrics"); }  // the page

    ProgramRun run_;  // the program under test; the names below are its parts
    ScriptedPrompts& prompts_ = run_.prompts;
    RecordingDeviceLayer& devices_ = run_.devices;
    FakeClock& clock_ = run_.clock;
    AppParts& app_ = run_.app;
    std::unique_ptr<mdiMain>& window_ = run_.window;
};

}  // namespace corvane::test
