// Long work with a progress bar and Cancel: loading a big song file and File > "Export audio (WAV)...".
#include <QProgressDialog>
#include <filesystem>
#include <string>
#include <system_error>

#include "core/common/file_helpers.h"
#include "core/common/prompts.h"
#include "core/songstore/midi_file_reader.h"
#include "core/songstore/song.h"
#include "devices/song_renderer.h"
#include "ui/files/frm_dialog.h"
#include "ui/main/mdi_main.h"

namespace corvane {

namespace {

constexpr int kProgressSteps = 1000;

// A progress dialog over the main window that shows only once the work has taken `delayMs`,
// and the Progress that moves its bar and hears its Cancel.
class ProgressWindow {
public:
    ProgressWindow(QWidget* parent, const QString& label, int delayMs)
        : dialog_(label, "Cancel", 0, kProgressSteps, parent) {
        dialog_.setObjectName("progressDialog");
        dialog_.setWindowTitle("Corvane");
        dialog_.setWindowModality(Qt::WindowModal);
        dialog_.setMinimumDuration(delayMs);
        dialog_.setAutoClose(false);
        dialog_.setAutoReset(false);
    }

    Progress progress() {
        return [this](double fraction) {
            dialog_.setValue(static_cast<int>(fraction * kProgressSteps));
            cancelled_ = dialog_.wasCanceled();
            return !cancelled_;
        };
    }
    bool cancelled() const { return cancelled_; }

private:
    QProgressDialog dialog_;
    bool cancelled_ = false;
};

std::string TrimmedName(const std::string& s) {
    const size_t first = s.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

}  // namespace

mdiMain::LoadOutcome mdiMain::ReadSongShowingProgress(const std::string& path) {
    // The file is read beside the song, so that a cancelled load leaves the song as it was.
    // The values a new song keeps from the last one go along.
    Song incoming;
    incoming.lyricEventType = song_.lyricEventType;
    incoming.runningStatus = song_.runningStatus;
    incoming.chosenTextEncodings = song_.chosenTextEncodings;
    incoming.MidiFile = path;
    bool read = false;
    {
        ProgressWindow window(this, QString::fromStdString("Loading " + FileTitle(path) + " ..."), progressDelayMs);
        read = ReadSongFile(incoming, path, prompts_, window.progress());
        if (window.cancelled()) return LoadOutcome::Cancelled;
    }
    song_.NewSong();
    if (!read) return LoadOutcome::Failed;
    SongHooks hooks = std::move(song_.hooks);
    const int16_t clipboardBars = song_.clipboardBars;
    const int16_t undoTempo = song_.undoTempo;
    song_ = std::move(incoming);
    song_.hooks = std::move(hooks);
    song_.clipboardBars = clipboardBars;
    song_.undoTempo = undoTempo;
    if (song_.hooks.layoutPage) song_.hooks.layoutPage();
    return LoadOutcome::Loaded;
}

void mdiMain::mnuFilExportAudio_Click() {
    if (IsPlaying()) StopPlaying();
    if (song_[SONG_LIST].next == 0) {
        prompts_.Message("There is no song to export.", Prompts::Icon::Exclamation);
        return;
    }
    frmDialog chooser(this);
    chooser.FileName.clear();
    chooser.InitDir = QString::fromStdString(settings_.MidiDir);
    chooser.Filter = "All Files (*.*)|WAV files (*.wav)";
    chooser.FilterIndex = "2";
    chooser.Action = 2;
    chooser.exec();
    std::string path = TrimmedName(chooser.FileName.toStdString());
    // A folder without a file name in it is no name to save under.
    if (path.empty() || path.back() == '/') return;
    if (FileTitle(path).find('.') == std::string::npos) path += ".wav";
    std::error_code ec;
    if (std::filesystem::exists(std::filesystem::symlink_status(path, ec)) &&
        !prompts_.OkCancel("File " + path + " already exists, overwrite?")) {
        return;
    }
    // The song as it is heard: the key, tempo and half speed of the karaoke window.
    RenderOptions options;
    options.halfSpeed = player_.HalfSpeed();
    options.keyShift = player_.KeyShift();
    options.tempoPercent = player_.TempoPercent();
    ProgressWindow window(this, QString::fromStdString("Rendering " + FileTitle(path) + " ..."), progressDelayMs);
    options.progress = window.progress();
    std::string error;
    const bool rendered = RenderSongToWav(song_, options, path, error);
    if (!rendered && !window.cancelled()) prompts_.Message(error, Prompts::Icon::Exclamation);
}

}  // namespace corvane
