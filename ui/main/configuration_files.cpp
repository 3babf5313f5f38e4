#include "ui/main/configuration_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "core/common/file_helpers.h"
#include "core/common/file_reading.h"
#include "core/common/safe_file.h"
#include "core/config/configuration.h"
#include "core/config/recent_files.h"
#include "core/playback/patch_names.h"
#include "ui/main/app_parts.h"

namespace corvane {

namespace {

constexpr uint64_t kMaxSideFileBytes = 64 * 1024;

// A file of the program's own resources.
std::string ResourceText(const QString& name) {
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll().toStdString();
}

void CopyResource(const QString& resource, const QString& target) {
    if (QFileInfo::exists(target)) return;
    if (QFile::copy(resource, target)) {
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    }
}

// Holds the lock beside the recent files list while one window reads, merges and writes it, so
// that two windows closing at once do not lose each other's news. A lock that cannot be had
// within a few seconds (a window hung in the middle) is done without.
class RecentFilesLock {
public:
    explicit RecentFilesLock(const std::string& folder) {
        fd_ = ::open((folder + kRecentFilesFile + ".lock").c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd_ < 0) return;
        for (int attempt = 0; attempt < 300 && ::flock(fd_, LOCK_EX | LOCK_NB) != 0; ++attempt) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    ~RecentFilesLock() {
        if (fd_ >= 0) ::close(fd_);  // closing lets go of the lock
    }
    RecentFilesLock(const RecentFilesLock&) = delete;
    RecentFilesLock& operator=(const RecentFilesLock&) = delete;

private:
    int fd_ = -1;
};

}  // namespace

void InstallProgramFiles(const std::string& programFolder) {
    const QString folder = QString::fromStdString(programFolder);
    QDir().mkpath(folder);
    CopyResource(":/patches.ini", folder + kPatchesFile);
    CopyResource(":/samples/row-your-boat.kar", folder + "row-your-boat.kar");
}

std::vector<std::string> LoadConfiguration(AppParts& app, const std::string& firstMidiDir) {
    std::vector<std::string> told;
    std::string error;
    const std::string patches = app.settings.programFolder + kPatchesFile;
    app.patchNames = LoadPatchNames(patches, error);
    if (!error.empty() || app.patchNames[0].empty()) {
        if (!error.empty()) told.push_back(error + " The General MIDI instrument names of the program are used.");
        app.patchNames = PatchNamesFromText(ResourceText(":/patches.ini"));
    }

    const std::string path = app.settings.programFolder + kConfigurationFile;
    Configuration config;
    if (QFileInfo::exists(QString::fromStdString(path)) || QFileInfo(QString::fromStdString(path)).isSymLink()) {
        std::string bytes;
        bool damaged = false;
        // A damaged file is put aside before the exit writes the settings over it.
        // Under a name no earlier damaged file has, so that none is lost.
        auto keep = [&path] {
            if (!QFileInfo(QString::fromStdString(path)).isFile()) return std::string();
            const std::string to = DamagedName(path);
            return !to.empty() && ::rename(path.c_str(), to.c_str()) == 0 ? " It is kept as " + to + "." : std::string();
        };
        if (!ReadRegularFile(path, kMaxConfigurationBytes, bytes, error)) {
            told.push_back(error + " The settings are back to their defaults." + keep());
        } else {
            config = ReadConfiguration(bytes, damaged);
            if (damaged) {
                told.push_back("The settings file " + path +
                               " is damaged; the settings it could not give are back to their defaults." + keep());
            }
        }
    } else {
        config.MidiDir = firstMidiDir;
    }
    ApplyConfiguration(config, app.settings, app.page, app.song, app.midiOut);

    // Conveniences: when they cannot be read the list starts empty and the window where it
    // opens, and the user is told why (a missing file is no news).
    auto readSide = [&told](const std::string& file, const char* otherwise, std::string& text) {
        const QFileInfo info(QString::fromStdString(file));
        if (!info.exists() && !info.isSymLink()) return false;
        std::string sideError;
        if (ReadRegularFile(file, kMaxSideFileBytes, text, sideError)) return true;
        told.push_back(sideError + " " + otherwise);
        return false;
    };
    std::string side;
    if (readSide(app.settings.programFolder + kRecentFilesFile, "The list of recent files starts empty.", side)) {
        app.settings.recentFiles = ParseRecentFiles(side);
        app.settings.recentFilesRead = app.settings.recentFiles;
    }
    if (readSide(app.settings.programFolder + kWindowGeometryFile, "The window opens at its usual place.", side)) {
        app.settings.windowGeometry = side;
    }
    return told;
}

bool SaveConfiguration(const AppParts& app, std::string& error) {
    // Without a program folder there is no place for the settings (nothing is written beside
    // whatever the current folder happens to be).
    if (app.settings.programFolder.empty()) return true;
    const std::string& folder = app.settings.programFolder;
    // The program's own files: a link planted at one of their names is replaced, not written through.
    constexpr auto kOwn = SafeFileWriter::Link::Replace;
    const std::string bytes = WriteConfiguration(CurrentConfiguration(app.settings, app.page, app.song, app.midiOut));
    if (!ReplaceFileContents(folder + kConfigurationFile, bytes.data(), bytes.size(), error, kOwn)) return false;
    // Another window on the same folder may have written its recent files since this one started:
    // both lists' news are kept.
    const RecentFilesLock lock(folder);
    std::string onDisk, ignored;
    struct stat st {};
    const std::string recentPath = folder + kRecentFilesFile;
    if (::lstat(recentPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
        !ReadRegularFile(recentPath, kMaxSideFileBytes, onDisk, ignored)) {
        onDisk.clear();
    }
    const std::string recent = RecentFilesText(
        MergeRecentFiles(app.settings.recentFiles, app.settings.recentFilesRead, ParseRecentFiles(onDisk)));
    if (!ReplaceFileContents(recentPath, recent.data(), recent.size(), error, kOwn)) return false;
    const std::string& geometry = app.settings.windowGeometry;
    return geometry.empty() ||
           ReplaceFileContents(folder + kWindowGeometryFile, geometry.data(), geometry.size(), error, kOwn);
}

}  // namespace corvane
