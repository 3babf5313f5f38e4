// Long work with a progress bar and Cancel: loading a big song file or a recovery copy, File >
// "Import LRC timing..." and File > "Export audio (WAV)...".
#include <QProgressDialog>
#include <stdexcept>
#include <string>

#include "core/common/file_helpers.h"
#include "core/common/prompts.h"
#include "core/config/recovery.h"
#include "core/editing/lrc.h"
#include "core/songstore/midi_file_reader.h"
#include "core/songstore/song.h"
#include "devices/song_renderer.h"
#include "ui/main/app_parts.h"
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

    // The user's prompts, with the progress dialog put away before each: its timer must not
    // bring it up over a message about the work.
    class QuietPrompts : public Prompts {
    public:
        QuietPrompts(Prompts& prompts, QProgressDialog& dialog) : prompts_(prompts), dialog_(dialog) {}
        void Message(const std::string& text, Icon icon, const std::string& title) override {
            PutAway();
            prompts_.Message(text, icon, title);
        }
        bool OkCancel(const std::string& text) override {
            PutAway();
            return prompts_.OkCancel(text);
        }
        bool YesNo(const std::string& text) override {
            PutAway();
            return prompts_.YesNo(text);
        }

    private:
        void PutAway() {
            dialog_.reset();  // stops the timer that would show it
            dialog_.hide();
        }
        Prompts& prompts_;
        QProgressDialog& dialog_;
    };
    QuietPrompts prompts(Prompts& user) { return QuietPrompts(user, dialog_); }

private:
    QProgressDialog dialog_;
    bool cancelled_ = false;
};

}  // namespace

LoadOutcome mdiMain::ReadSongShowingProgress(const std::string& path) {
    ProgressWindow window(this, QString::fromStdString("Loading " + FileTitle(path) + " ..."), progressDelayMs);
    ProgressWindow::QuietPrompts prompts = window.prompts(prompts_);
    return app_.Load(path, prompts, window.progress());
}

bool mdiMain::ImportLrcShowingProgress(const LrcTiming& timing, bool words, TapRun& run) {
    ProgressWindow window(this, "Importing the LRC timing ...", progressDelayMs);
    run = ImportLrc(song_, timing, words, window.progress());
    return !window.cancelled();
}

LoadOutcome mdiMain::ReadRecoveryShowingProgress(const RecoveryEntry& entry, std::string& problem) {
    // Read beside the song, as a song file is, so that a failure or Cancel leaves the song open.
    Song incoming;
    incoming.lyricEventType = song_.lyricEventType;
    incoming.runningStatus = song_.runningStatus;
    incoming.chosenTextEncodings = song_.chosenTextEncodings;
    std::string editorText;
    bool read = false;
    {
        const std::string name = entry.songPath.empty() ? "an unnamed song" : FileTitle(entry.songPath);
        ProgressWindow window(this, QString::fromStdString("Recovering " + name + " ..."), progressDelayMs);
        read = ReadRecoveryCopy(incoming, entry, problem, &editorText, window.progress());
        if (window.cancelled()) return LoadOutcome::Cancelled;
    }
    if (!read) return LoadOutcome::Failed;
    const bool changed = incoming.Changed();
    song_.NewSong();
    TakeReadSong(song_, incoming);
    // The copy's unsaved changes stay unsaved, with nothing to undo.
    if (changed) song_.MarkUnsaved();
    if (song_.hooks.layoutPage) song_.hooks.layoutPage();
    // The editor's lyrics come back with the song they were typed for.
    if (!editorText.empty()) sequencer_->SetEditorText(QString::fromStdString(editorText).toStdU16String());
    return LoadOutcome::Loaded;
}

void mdiMain::mnuFilExportAudio_Click() {
    if (IsPlaying()) StopPlaying();
    if (song_[SONG_LIST].next == 0) {
        prompts_.Message("There is no song to export.", Prompts::Icon::Exclamation);
        return;
    }
    const std::string path = ChooseSongFolderFile(true, "WAV files (*.wav)", ".wav");
    if (path.empty()) return;
    // The song as it is heard: the key, tempo and half speed of the karaoke window.
    RenderOptions options;
    options.halfSpeed = player_.HalfSpeed();
    options.keyShift = player_.KeyShift();
    options.tempoPercent = player_.TempoPercent();
    std::string error;
    bool rendered = false, cancelled = false;
    {
        ProgressWindow window(this, QString::fromStdString("Rendering " + FileTitle(path) + " ..."), progressDelayMs);
        options.progress = window.progress();
        rendered = RenderSongToWav(song_, options, path, error);
        cancelled = window.cancelled();
    }
    // Told once the progress dialog has gone.
    if (!rendered && !cancelled) prompts_.Message(error, Prompts::Icon::Exclamation);
}

}  // namespace corvane
