// corvane: the desktop karaoke editor and player.
#include <QApplication>
#include <QDir>
#include <QStandardPaths>

#include <QFile>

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
    corvane::InitResources();
    QApplication application(argc, argv);
    QApplication::setApplicationName("corvane");
    QApplication::setApplicationDisplayName("Corvane");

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
    app.patchNames = corvane::LoadPatchNames(patches.toStdString());

    corvane::mdiMain window(app);
    prompts.SetParent(&window);
    window.show();
    window.BuildMidiOutMenu();
    app.song.NewSong();
    app.player.FillScreen();
    window.sequencer()->SelectDisplayMode(corvane::kModeWords);
    return application.exec();
}
