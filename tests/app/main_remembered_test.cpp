// What the window remembers from one run to the next: a second window on the same settings file
// stands for the next run.
#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include "AppTestSupport.h"
#include "FileNames.h"
#include "PictureFiles.h"

namespace {

// Reads the file's raw bytes without decoding, so checks see line ends and sections exactly as
// written; a file that cannot be opened gives an empty array.
QByteArray Bytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The recent list as its menu shows it after opening: each item's path and whether it can be chosen,
// then the clear item.
struct TRecentItem {
    // The path comes from the action's data, not its text, so the accelerator prefix and any
    // doubled ampersands never enter the comparison.
    QString Path;
    // False for a file that no longer exists; such an item stays listed but cannot be chosen.
    bool Enabled;
    // The defaulted equality lets QCOMPARE compare whole vectors of items in one step.
    friend bool operator==(const TRecentItem&, const TRecentItem&) = default;
};

// Emitting aboutToShow stands in for the user opening the menu, so whatever the menu does on
// opening has run before its actions are read.
std::vector<TRecentItem> RecentItems(TfmMain& window) {
    emit window.mnRecent->aboutToShow();
    std::vector<TRecentItem> items;
    for (QAction* item : window.mnRecent->actions()) {
        // Separators and the clear item are skipped, so an empty result means no remembered files
        // at all.
        if (!item->isSeparator() && item != window.mnClearRecent) {
            items.push_back({item->data().toString(), item->isEnabled()});
        }
    }
    return items;
}

// Places count from 1, matching the accelerator digits, and the item is found by its object name;
// no such item gives null, which callers here do not check.
QAction* RecentItem(TfmMain& window, int place) {
    emit window.mnRecent->aboutToShow();
    return window.mnRecent->findChild<QAction*>(QStringLiteral("mnRecent%1").arg(place));
}

}  // namespace

class MainRememberedTest : public QObject {
    Q_OBJECT

private slots:
    // One private config folder serves every test in the run, so nothing is read from or written
    // to the user's own configuration.
    void initTestCase() { UsePrivateConfigFolder(configFolder_); }

    // Each test gets a fresh program folder, which holds the settings file, and a fresh picture
    // folder; replacing the pointers deletes the previous test's folders.
    void init() {
        program_ = std::make_unique<QTemporaryDir>();
        pictures_ = std::make_unique<QTemporaryDir>();
        QVERIFY(program_->isValid() && pictures_->isValid());
    }

    // Each test gets fresh folders from init, so the first window starts with no recent files at
    // all.
    void recentPicturesMostRecentFirstAcrossARestart() {
        // Paths with the characters an INI file would take apart, and Japanese.
        const QStringList names = {"a=1;[x].png", "スプライト.png", "c.png"};
        // Each path is made by writing an 8 by 8 pattern picture under that name.
        QStringList paths;
        for (const QString& name : names) {
            paths << Picture(name, 8, 8);
        }
        // One prompt serves both windows, so Unexpected counts stray questions over both runs.
        TScriptedPrompt prompt;
        {
            // This window is destroyed at the end of the block, which is when it writes the
            // settings the second window reads.
            auto window = Show(prompt);
            QVERIFY(window);
            QCOMPARE(window->mnRecent->title(), QString("最近使ったファイル(&R)"));
            QCOMPARE(window->mnClearRecent->text(), QString("一覧を消去"));
            QVERIFY(RecentItems(*window).empty());
            QVERIFY(!window->mnClearRecent->isEnabled());
            for (const QString& path : paths) {
                window->LoadImageFile(path);
            }
            // Loading a, b, c and then a again gives a, c, b: reopening moves an entry to the
            // front instead of adding it twice.
            window->LoadImageFile(paths[0]);
            QCOMPARE(RecentItems(*window),
                     (std::vector<TRecentItem>{{paths[0], true}, {paths[2], true}, {paths[1], true}}));
            // The caption is the place's accelerator plus the path with each ampersand doubled, so
            // an ampersand in a path is shown rather than taken as a shortcut.
            QCOMPARE(RecentItem(*window, 1)->text(), "&1 " + QString(paths[0]).replace("&", "&&"));
            QVERIFY(window->mnClearRecent->isEnabled());
        }
        // Removing c between the runs checks how a missing file is listed after a restart.
        QVERIFY(QFile::remove(paths[2]));
        auto window = Show(prompt);
        QVERIFY(window);
        // A file gone since stays in the list, greyed out.
        QCOMPARE(RecentItems(*window),
                 (std::vector<TRecentItem>{{paths[0], true}, {paths[2], false}, {paths[1], true}}));
        // Place 3 holds paths[1]; choosing it opens that picture and moves it to the front.
        RecentItem(*window, 3)->trigger();
        QCOMPARE(DocumentName(*window), paths[1]);
        QCOMPARE(RecentItems(*window).front().Path, paths[1]);
        window->mnClearRecent->trigger();
        QVERIFY(RecentItems(*window).empty());
        QVERIFY(!window->mnClearRecent->isEnabled());
        // Destroying the window writes the settings, so the file reflects the cleared list only
        // after this.
        window.reset();
        // An emptied list leaves no first entry under the recent-files section of the written
        // file.
        QVERIFY(!Bytes(IniPath()).contains("[RecentFiles]\nFile1"));
        QCOMPARE(prompt.Unexpected, 0);
    }

    void onlyTheLastTenAreListed() {
        TScriptedPrompt prompt;
        auto window = Show(prompt);
        QVERIFY(window);
        QStringList paths;
        // Twelve pictures are opened, each becoming the newest entry, so p11 is first and p0 and
        // p1 have dropped off the end.
        for (int i = 0; i < 12; ++i) {
            paths << Picture(QStringLiteral("p%1.png").arg(i), 2, 2);
            window->LoadImageFile(paths.back());
        }
        const std::vector<TRecentItem> items = RecentItems(*window);
        QCOMPARE(items.size(), size_t(10));
        QCOMPARE(items.front().Path, paths[11]);
        QCOMPARE(items.back().Path, paths[2]);
        // Places 1 to 9 take their own digit as accelerator and the tenth takes 0.
        QCOMPARE(RecentItem(*window, 10)->text().left(3), QString("&0 "));
    }

    // Opening from the list asks about unsaved changes as opening does.
    void openingFromTheListAsksAboutUnsavedChanges() {
        // The two pictures differ in size, so the width of the open picture shows which one is
        // loaded.
        const QString first = Picture("first.png", 4, 4);
        const QString second = Picture("second.png", 6, 6);
        TScriptedPrompt prompt;
        auto window = Show(prompt);
        QVERIFY(window);
        // Loading second and then first puts second at place 2 of the list.
        window->LoadImageFile(second);
        window->LoadImageFile(first);
        SetModified(*window, true);
        // Cancel answers the save question, so the open picture and its changes stay.
        prompt.Answers.push_back(TMessageAnswer::Cancel);
        RecentItem(*window, 2)->trigger();
        QCOMPARE(prompt.Messages.back().Text, QString("変更を保存しますか？"));
        QCOMPARE(DocumentName(*window), first);
        // Answering No discards the changes and the chosen picture opens unmodified.
        prompt.Answers.push_back(TMessageAnswer::No);
        RecentItem(*window, 2)->trigger();
        QCOMPARE(DocumentName(*window), second);
        QCOMPARE(window->Document().Bmp().Width(), 6);
        QVERIFY(!window->Document().Modified());
        QCOMPARE(prompt.Unexpected, 0);
    }

    // Each picture gets back the grid it was last cut with, "/N" texts worked out anew for it.
    void reopeningASheetBringsItsGridBack() {
        // Width "/4" on this 128-pixel-wide sheet means 128 / 4 = 32, which the grid check below
        // expects.
        const QString sheet = Picture("sheet.png", 128, 64);
        const QString other = Picture("other.png", 40, 40);
        TScriptedPrompt prompt;
        {
            auto window = Show(prompt);
            QVERIFY(window);
            window->LoadImageFile(sheet);
            window->edWd->setText("/4");
            window->edHt->setText("16");
            // The offsets and spacings set here stay in force when the next picture is loaded, so
            // they are remembered for it too.
            window->seX->setValue(2);
            window->seY->setValue(-1);
            window->seSpacingX->setValue(1);
            window->seSpacingY->setValue(3);
            window->LoadImageFile(other);
            window->edWd->setText("10");
            // On the 40 by 40 picture "/2" gives a height of 40 / 2 = 20.
            window->edHt->setText("/2");
            // A text refused leaves the picture cut as before, and that is what is remembered: one
            // that is no size, or a size wider than the picture.
            window->edWd->setText("0");
            window->edWd->setText("9999");
        }
        // A second window on the same program folder reads the settings the first one wrote as it
        // was destroyed.
        auto window = Show(prompt);
        QVERIFY(window);
        window->LoadImageFile(sheet);
        QCOMPARE(window->edWd->text(), QString("/4"));
        QCOMPARE(window->edHt->text(), QString("16"));
        QCOMPARE(window->Document().Grid(), (TSheetGrid{32, 16, 2, -1, 1, 3}));
        window->LoadImageFile(other);
        QCOMPARE(window->edWd->text(), QString("10"));
        QCOMPARE(window->edHt->text(), QString("/2"));
        // The other picture's grid keeps the offsets and spacings carried over from the sheet,
        // with "/2" worked out against its own height of 40.
        QCOMPARE(window->Document().Grid(), (TSheetGrid{10, 20, 2, -1, 1, 3}));
        // A picture never seen keeps the grid in force.
        window->LoadImageFile(Picture("new.png", 50, 50));
        QCOMPARE(window->edWd->text(), QString("10"));
        QCOMPARE(window->edHt->text(), QString("/2"));
        QCOMPARE(window->seSpacingY->value(), 3);
        QCOMPARE(prompt.Unexpected, 0);
    }

    void theWindowsPlaceAndTheExportChoicesAcrossARestart() {
        const QString sheet = Picture("hero.png", 16, 16);
        // A folder name with a comma and quotes must come back intact through the settings file.
        const QString folder = pictures_->filePath("cells, \"out\"");
        QVERIFY(QDir().mkpath(folder));
        TScriptedPrompt prompt;
        QRect placed;
        {
            auto window = Show(prompt);
            QVERIFY(window);
            window->LoadImageFile(sheet);
            window->edWd->setText("8");
            window->edHt->setText("8");
            window->move(60, 50);
            window->resize(640, 480);
            // The short wait lets the move and resize take effect before the geometry to be
            // restored is read.
            QTest::qWait(20);
            placed = window->geometry();
            WhileExportShown(*window, [&](TfmExportCells& dialog) {
                dialog.edFolder->setText(folder);
                dialog.edName->setText("{name}-{index}");
                dialog.rbBmp->setChecked(true);
                dialog.cbSkipEmpty->setChecked(true);
                dialog.cbTrim->setChecked(true);
                dialog.rbDataJson->setChecked(true);
                QTest::mouseClick(dialog.btnOK, Qt::LeftButton);
            });
            // Cutting the 16 by 16 picture into 8 by 8 cells and applying the template
            // "{name}-{index}" names the first cell hero-0 with the chosen .bmp extension.
            QVERIFY2(QFile::exists(folder + "/hero-0.bmp"), qPrintable(prompt.Messages.back().Text));
        }
        auto window = Show(prompt);
        QVERIFY(window);
        // The restored size may arrive after the window first appears, so it is polled before the
        // exact geometry is compared.
        QTRY_COMPARE(window->size(), placed.size());
        QCOMPARE(window->geometry(), placed);
        window->LoadImageFile(sheet);
        bool seen = false;
        WhileExportShown(*window, [&](TfmExportCells& dialog) {
            QCOMPARE(dialog.edFolder->text(), folder);
            QCOMPARE(dialog.edName->text(), QString("{name}-{index}"));
            QVERIFY(dialog.rbBmp->isChecked());
            QVERIFY(dialog.cbSkipEmpty->isChecked());
            // The partial-cells box was never ticked in the first run, so its off state must also
            // be what comes back.
            QVERIFY(!dialog.cbPartial->isChecked());
            QVERIFY(dialog.cbTrim->isChecked());
            QVERIFY(dialog.rbDataJson->isChecked());
            seen = true;
        });
        QVERIFY(seen);
    }

    // A folder gone since is not proposed: the picture's own folder is.
    void aRememberedFolderThatIsGoneGivesWayToThePicturesFolder() {
        {
            // The settings file is written before any window starts; the "gone" folder it names is
            // never created.
            QFile file(IniPath());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("[ExportCells]\nFolder=" + pictures_->filePath("gone").toUtf8() +
                       "\nTemplate=t_{index}\nFormat=BMP\n");
        }
        const QString sheet = Picture("hero.png", 16, 16);
        TScriptedPrompt prompt;
        auto window = Show(prompt);
        QVERIFY(window);
        window->LoadImageFile(sheet);
        bool seen = false;
        WhileExportShown(*window, [&](TfmExportCells& dialog) {
            // The missing folder is replaced by the folder of the loaded picture, while the
            // template and format from the file still apply.
            QCOMPARE(dialog.edFolder->text(), pictures_->path());
            QCOMPARE(dialog.edName->text(), QString("t_{index}"));
            QVERIFY(dialog.rbBmp->isChecked());
            seen = true;
        });
        QVERIFY(seen);
    }

    // Our sections are added; the specified ones, unknown sections, comments and line ends stay.
    void theRestOfTheSettingsFileStaysAsItWas() {
        // Carriage-return line ends, a comment line, sections the program also uses, and an
        // unknown section whose semicolon sits inside a value make up the text that must survive
        // unchanged.
        const QByteArray before =
            "; my notes\r\n[Path]\r\nTemp=/var/x/\r\n[Soft1]\r\nEnabled=0\r\nName=未登録\r\nFile=*.exe\r\n"
            "[Window]\r\nLeft=10\r\n[Unknown]\r\nKey = value ; not a comment\r\n";
        {
            QFile file(IniPath());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(before);
        }
        TScriptedPrompt prompt;
        {
            auto window = Show(prompt);
            QVERIFY(window);
            window->LoadImageFile(Picture("kept.png", 8, 8));
        }
        const QByteArray after = Bytes(IniPath());
        // The written file must begin with exactly the old bytes, so nothing already there is
        // rewritten or reordered.
        QVERIFY2(after.startsWith(before), after.constData());
        for (const char* section : {"\r\n[RecentFiles]\r\nFile1=", "\r\n[PictureGrids]\r\nPicture1=",
                                    "\r\n[MainWindow]\r\nLeft="}) {
            // The sections the window adds follow the existing text and use its carriage-return
            // line ends.
            QVERIFY2(after.contains(section), after.constData());
        }
        QCOMPARE(prompt.Unexpected, 0);
    }

private:
    // The settings file lives in the program folder that Show hands to each window.
    QString IniPath() const { return program_->filePath("Tessard.ini"); }

    QString Picture(const QString& name, int width, int height) {
        const QString path = pictures_->filePath(name);
        // The picture is written as a PNG of a pattern at the given size, and the path is returned
        // as Qt gives it.
        WritePngPicture(TPicture(PatternPicture(width, height)), LocalPath(path));
        return path;
    }

    // Both the program and the exchange folder are the test's program folder, with a trailing
    // slash; a null result means the window was never exposed or start-up did not finish in time.
    std::unique_ptr<TfmMain> Show(TPrompt& prompt) {
        auto window = std::make_unique<TfmMain>(prompt, QStringList());
        const QString folder = program_->path() + '/';
        window->SetProgramFolders(folder, folder, BundledPluginFolder(folder));
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get())) {
            return nullptr;
        }
        // Start-up (the settings, the blank picture) runs once the window is on the screen.
        if (!QTest::qWaitFor([&] { return !window->Document().Bmp().Empty(); })) {
            return nullptr;
        }
        return window;
    }

    // Lives for the whole run, unlike the other two folders, which init renews before each test.
    QTemporaryDir configFolder_;
    std::unique_ptr<QTemporaryDir> program_;
    std::unique_ptr<QTemporaryDir> pictures_;
};

QTEST_MAIN(MainRememberedTest)
#include "main_remembered_test.moc"
