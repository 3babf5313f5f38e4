// corvane: the desktop karaoke editor and player.
#include <QApplication>
#include <QDir>
#include <QStandardPaths>

#include "display/page_layout.h"
#include "playback/midi_out.h"
#include "playback/mixer.h"
#include "playback/system_midi_devices.h"
#include "shell/mdi_main.h"
#include "shell/qt_prompts.h"
#include "shell/settings.h"
#include "songstore/song.h"

namespace {

// cleanPath drops a trailing slash, so one is added back: "/home/u/Music/" becomes "/home/u/Music"
// and then "/home/u/Music/", while an empty result becomes "/".
std::string FolderWithSlash(const QString& folder) {
    std::string path = QDir::cleanPath(folder).toStdString();
    if (path.empty() || path.back() != '/') path += '/';
    return path;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("corvane");
    QApplication::setApplicationDisplayName("Corvane");

    corvane::Settings settings;
    const QString configFolder = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    // The configuration folder is created before its path is handed to the settings.
    QDir().mkpath(configFolder);
    settings.programFolder = FolderWithSlash(configFolder);
    QString music = QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
    // Falls back to the home folder when there is no music folder or it does not exist.
    if (music.isEmpty() || !QDir(music).exists()) music = QDir::homePath();
    settings.MidiDir = FolderWithSlash(music);

    corvane::Song song;
    corvane::Page page;
    corvane::QtPrompts prompts;
    corvane::SystemMidiDevices devices;
    corvane::MidiOut midiOut(devices, prompts);
    corvane::Mixer mixer;
    corvane::mdiMain window(song, page, settings, prompts, midiOut, mixer);
    // Message boxes take the main window as their parent once it exists.
    prompts.SetParent(&window);
    window.show();
    // The menu is built after the window is shown; then a new song is made and Words is selected,
    // which lays the first page out.
    window.BuildMidiOutMenu();
    song.NewSong();
    window.sequencer()->SelectDisplayMode(corvane::kModeWords);
    return app.exec();
}
