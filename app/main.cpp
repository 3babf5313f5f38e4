// corvane: the desktop karaoke editor and player.
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <csignal>
#include <string>
#include <utility>
#include <vector>

#include "core/config/recovery.h"
#include "core/songstore/song.h"
#include "devices/system_midi_devices.h"
#include "ui/common/event_loop_clock.h"
#include "ui/common/qt_prompts.h"
#include "ui/common/resources.h"
#include "ui/main/app_parts.h"
#include "ui/main/configuration_files.h"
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
    QApplication::setWindowIcon(corvane::ProgramIcon());
    // The window system matches the windows to corvane.desktop: its name and icon.
    QGuiApplication::setDesktopFileName("corvane");
    QCommandLineParser arguments;
    arguments.setApplicationDescription("Corvane: karaoke editor and player for MIDI files.");
    arguments.addHelpOption();
    arguments.addPositionalArgument("song", "A MIDI or karaoke file to open.", "[song]");
    arguments.process(application);
    std::string startSong;
    if (!arguments.positionalArguments().isEmpty()) {
        startSong = QFileInfo(arguments.positionalArguments().front()).absoluteFilePath().toStdString();
    }

    // The program folder is the user's configuration folder; songs are first looked for in the
    // music folder.
    const std::string programFolder =
        FolderWithSlash(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation));
    QString music = QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
    if (music.isEmpty() || !QDir(music).exists()) music = QDir::homePath();
    corvane::InstallProgramFiles(programFolder);

    corvane::QtPrompts prompts;
    corvane::SystemMidiDevices devices;
    corvane::EventLoopClock clock;
    // The main window is opened again after a change of the wallpaper: the whole start runs
    // again, with the settings the closing wrote.
    bool restart = false;
    int status = 0;
    do {
        restart = false;
        corvane::AppParts app(devices, prompts, clock);
        app.settings.programFolder = programFolder;
        const std::vector<std::string> told = corvane::LoadConfiguration(app, FolderWithSlash(music));
        corvane::mdiMain window(app);
        window.restartProgram = [&restart, &window] {
            restart = true;
            window.close();
        };
        app.recoveryFolder = corvane::DefaultRecoveryFolder();
        prompts.SetParent(&window);
        window.show();
        // The song named on the command line is opened at the first start only.
        window.startSong = std::exchange(startSong, std::string());
        window.StartUp(told);
        status = application.exec();
        prompts.SetParent(nullptr);
    } while (restart);
    return status;
}
