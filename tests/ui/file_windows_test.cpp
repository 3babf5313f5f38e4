/*
 * Drives the file chooser and the song loader on a temporary folder that holds two subfolders and
 * four files whose extensions and letter case differ. Each dialog runs modal, so each test
 * registers a WhenModal handler before exec. The handler inspects the dialog and presses a button
 * or sends keys. The test then checks what the dialog left behind: the chooser's FileName, or the
 * folder and name passed to the loader's callback.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QKeyEvent>
#include <filesystem>
#include <fstream>

#include "tests/support/modal.h"
#include "ui/files/frm_dialog.h"
#include "ui/files/frm_load.h"

namespace corvane {
namespace {

namespace fs = std::filesystem;

class FileWindowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id in the name keeps separate test processes apart; remove_all first clears
        // anything left by a run with the same id.
        folder_ = fs::temp_directory_path() / ("corvane-files-" + std::to_string(::getpid()));
        fs::remove_all(folder_);
        fs::create_directories(folder_ / "sub.folder");
        fs::create_directories(folder_ / "empty");
        // The files are only listed, so a single byte of content is enough.
        for (const char* name : {"a.kar", "B.MID", "c.txt", "d.mid.bak"}) std::ofstream(folder_ / name) << "x";
    }
    void TearDown() override { fs::remove_all(folder_); }

    QStringList Listed(const QListWidget* list) const {
        QStringList names;
        for (int i = 0; i < list->count(); ++i) names << list->item(i)->text();
        return names;
    }

    fs::path folder_;
};

// The filter holds descriptions joined by |, and FilterIndex picks one, counting from 1. With
// index 2, only a.kar and B.MID are listed, so patterns match regardless of case and d.mid.bak is
// not taken for a .mid file. *.* lists every file but no folder.
TEST_F(FileWindowsTest, TheChooserBuildsItsTypesFromTheFilter) {
    struct Case {
        QString filter, index;
        QStringList types;
        QStringList files;
    } const cases[] = {
        {"All Files (*.*)|Karaoke and MIDI files (*.kar;*.mid)", "2",
         {"All Files (*.*)", "Karaoke and MIDI files (*.kar;*.mid)"}, {"a.kar", "B.MID"}},
        {"All Files (*.*)|Text Files (*.txt)", "1", {"All Files (*.*)", "Text Files (*.txt)"},
         {"a.kar", "B.MID", "c.txt", "d.mid.bak"}},
        {"Text Files (*.txt)", "1", {"Text Files (*.txt)"}, {"c.txt"}},
    };
    for (const Case& k : cases) {
        frmDialog chooser(nullptr);
        chooser.InitDir = QString::fromStdString(folder_.string() + "/");
        chooser.Filter = k.filter;
        chooser.FilterIndex = k.index;
        // Action 1 gives the Open title checked in the handler.
        chooser.Action = 1;
        QStringList types, files;
        test::WhenModal<frmDialog>([&](frmDialog* d) {
            for (int i = 0; i < d->comboFileType->count(); ++i) types << d->comboFileType->itemText(i);
            files = Listed(d->File1);
            EXPECT_EQ(d->windowTitle(), "Open");
            d->btnCancel->click();
        });
        chooser.exec();
        EXPECT_EQ(types, k.types) << k.filter.toStdString();
        EXPECT_EQ(files, k.files) << k.filter.toStdString();
        EXPECT_TRUE(chooser.FileName.isEmpty()) << "Cancel gives an empty name";
    }
}

// A typed name is trimmed and joined to the initial folder. The table's expected text is the part
// after the folder, except for an absolute path, which is expected exactly as typed.
TEST_F(FileWindowsTest, OkJoinsTheFolderAndTheName) {
    struct Case {
        QString typed, expected;
    } const cases[] = {
        {"song.kar", "/song.kar"},
        {"  tune  ", "/tune"},
        {"/elsewhere/song.kar", "/elsewhere/song.kar"},  // a typed absolute path stands for itself
    };
    for (const Case& k : cases) {
        frmDialog chooser(nullptr);
        chooser.InitDir = QString::fromStdString(folder_.string() + "/");
        chooser.Filter = "All Files (*.*)";
        chooser.Action = 2;
        test::WhenModal<frmDialog>([&](frmDialog* d) {
            d->txtFileName->setText(k.typed);
            d->btnOK->click();
        });
        chooser.exec();
        const std::string expected = k.typed.startsWith('/') ? k.expected.toStdString()
                                                             : folder_.string() + k.expected.toStdString();
        EXPECT_EQ(chooser.FileName.toStdString(), expected);
    }
}

// A click copies a file's name into the name box. Activating a folder enters it and lists its
// files, here none. OK then joins the kept name to the new folder.
TEST_F(FileWindowsTest, ClickingAFileFillsTheNameAndFoldersOpenOnDoubleClick) {
    frmDialog chooser(nullptr);
    chooser.InitDir = QString::fromStdString(folder_.string() + "/");
    chooser.Filter = "All Files (*.*)";
    QString afterClick;
    QStringList subfolderFiles;
    test::WhenModal<frmDialog>([&](frmDialog* d) {
        emit d->File1->itemClicked(d->File1->findItems("c.txt", Qt::MatchExactly)[0]);
        afterClick = d->txtFileName->text();
        const auto folders = d->Dir1->findItems("sub.folder", Qt::MatchEndsWith);
        ASSERT_EQ(folders.size(), 1);
        emit d->Dir1->itemActivated(folders[0]);
        subfolderFiles = Listed(d->File1);
        EXPECT_EQ(d->Dir1->Path().toStdString(), (folder_ / "sub.folder").string());
        d->btnOK->click();
    });
    chooser.exec();
    EXPECT_EQ(afterClick, "c.txt");
    EXPECT_TRUE(subfolderFiles.isEmpty());
    EXPECT_EQ(chooser.FileName.toStdString(), (folder_ / "sub.folder" / "c.txt").string());
}

// The loader lists only .kar and .mid files, in any letter case. A double-click on item 1, B.MID,
// passes the folder and name to the callback, which returns true, and the loader closes.
TEST_F(FileWindowsTest, TheLoaderListsOnlySongsAndHandsOverTheChosenOne) {
    std::vector<std::pair<QString, QString>> loaded;
    frmLoad loader(nullptr, QString::fromStdString(folder_.string()), [&](const QString& folder, const QString& name) {
        loaded.push_back({folder, name});
        return true;
    });
    EXPECT_EQ(Listed(loader.File1), (QStringList{"a.kar", "B.MID"}));
    test::WhenModal<frmLoad>([](frmLoad* l) { emit l->File1->itemDoubleClicked(l->File1->item(1)); });
    loader.exec();
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(loaded[0].first.toStdString(), folder_.string());
    EXPECT_EQ(loaded[0].second, "B.MID");
    EXPECT_FALSE(loader.isVisible());
}

// Letters typed into a list move to the first item that starts with all the letters typed so far:
// "so" skips sub.folder and lands on songs. Enter on a folder opens it and keeps the loader open;
// Enter on a file loads it and closes the loader.
TEST_F(FileWindowsTest, TheLoaderAnswersTheKeyboard) {
    fs::create_directories(folder_ / "songs");
    std::ofstream(folder_ / "songs" / "tune.kar") << "x";
    std::vector<QString> loaded;
    frmLoad loader(nullptr, QString::fromStdString(folder_.string()), [&](const QString&, const QString& name) {
        loaded.push_back(name);
        return true;
    });
    // Sends only the key press, with no release after it.
    auto press = [](QWidget* w, int key, const QString& text = {}) {
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(w, &down);
    };
    QString folderAfterEnter, fileAfterTyping;
    bool openAfterFolder = false;
    test::WhenModal<frmLoad>([&](frmLoad* l) {
        l->Dir1->setFocus();
        press(l->Dir1, Qt::Key_S, "s");
        press(l->Dir1, Qt::Key_O, "o");  // "so": songs, not sub.folder
        press(l->Dir1, Qt::Key_Return);
        folderAfterEnter = l->Dir1->Path();
        openAfterFolder = l->isVisible();
        l->File1->setFocus();
        press(l->File1, Qt::Key_T, "t");
        fileAfterTyping = l->File1->currentItem() != nullptr ? l->File1->currentItem()->text() : QString();
        press(l->File1, Qt::Key_Return);
    });
    loader.exec();
    EXPECT_EQ(folderAfterEnter.toStdString(), (folder_ / "songs").string()) << "Enter opens the folder";
    EXPECT_TRUE(openAfterFolder) << "and the loader stays open";
    EXPECT_EQ(fileAfterTyping, "tune.kar");
    EXPECT_EQ(loaded, std::vector<QString>{"tune.kar"}) << "Enter on a file loads it";
    EXPECT_FALSE(loader.isVisible());
}

}  // namespace
}  // namespace corvane
