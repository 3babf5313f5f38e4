// corvane: the desktop karaoke editor and player.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <csignal>
#include <string>

#include "core/common/settings.h"
#include "core/songstore/song.h"
#include "devices/system_midi_devices.h"
#include "ui/common/event_loop_clock.h"
#include "ui/common/qt_prompts.h"
#include "ui/common/resources.h"
#include "ui/main/app_parts.h"
#include "ui/main/mdi_main.h"

namespace {

std::string FolderWithSlash(const QString& folder) {
    std::string path = QDir::cleanPath(folder).toStdString();
    if (path.empty() || path.back() != '/') path += '/';
    return path;
}

}  // namespace

int main(int argc, char** argv) {
    // A file size limit makes a write fail with "File too large" instead of ending the program
    // with its unsaved song.
    std::signal(SIGXFSZ, SIG_IGN);
    corvane::InitResources();
    QApplication application(argc, argv);
    QApplication::setApplicationName("corvane");

    corvane::QtPrompts prompts;
    corvane::SystemMidiDevices devices;
    corvane::EventLoopClock clock;
    corvane::AppParts app(devices, prompts, clock);
    corvane::Settings& settings = app.settings;
    const QString configFolder = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    QDir().mkpath(configFolder);
    settings.programFolder = FolderWithSlash(configFolder);
    QString music = QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
    if (music.isEmpty() || !QDir(music).exists()) music = QDir::homePath();
    settings.MidiDir = FolderWithSlash(music);

    // The instrument names: the copy in the program folder, put there from the program's own.
    const QString patches = QString::fromStdString(settings.programFolder) + "patches.ini";
    if (!QFile::exists(patches) && QFile::copy(":/patches.ini", patches)) {
        QFile::setPermissions(patches, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    }
    std::string patchesError;
    app.patchNames = corvane::LoadPatchNames(patches.toStdString(), patchesError);

    corvane::mdiMain window(app);
    prompts.SetParent(&window);
    window.show();
    if (!patchesError.empty()) prompts.Message(patchesError, corvane::Prompts::Icon::Exclamation, "");
    window.BuildMidiOutMenu();
    app.song.NewSong();
    app.player.FillScreen();
    window.sequencer()->SelectDisplayMode(corvane::kModeWords);
    return application.exec();
}
