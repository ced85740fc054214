// The settings file of the main window and the options dialog.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include "AppTestSupport.h"
#include "Option.h"
#include "PluginPicture.h"

namespace {

// Decodes the whole file as UTF-8; a file that cannot be opened gives an empty string.
QString Contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

void WriteText(const QString& path, const QString& text) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The text is written as UTF-8 exactly as given, so its line ends are the string's own.
    file.write(text.toUtf8());
}

// The state of one external-program slot in the main menu and in its popup twin; the defaulted
// equality lets QCOMPARE compare whole states.
struct TSlotState {
    bool Enabled;
    QString Caption;
    QString Hint;
    bool PopupVisible;
    QString PopupCaption;
    QString PopupHint;
    friend bool operator==(const TSlotState&, const TSlotState&) = default;
};

TSlotState SlotOf(const TfmMain& window, int slot) {
    // The popup's twin is compared by visibility, while the main menu's item is compared by
    // whether it is enabled.
    const QAction* item = window.mnSoft[size_t(slot)];
    const QAction* twin = window.mnpSoft[size_t(slot)];
    return {item->isEnabled(), item->text(), item->toolTip(),
            twin->isVisible(), twin->text(), twin->toolTip()};
}

// A slot with nothing registered: disabled and hidden, captioned with its 1-based number and the
// default name, and hinting "*.exe".
TSlotState Unregistered(int slot) {
    const QString caption = QStringLiteral("&%1 未登録").arg(slot + 1);
    return {false, caption, "*.exe", false, caption, "*.exe"};
}

// Shows the options dialog through its menu command, runs action on it and makes sure it closes.
void WhileOptionsShown(TfmMain& window, const std::function<void(TfmOption&)>& action) {
    // The dialog is opened through its menu command rather than a shortcut.
    WhileDialogShown(window, *window.fmOption, action, [&window] { window.mnSoftRegist->trigger(); });
}

}  // namespace

class MainSettingsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { UsePrivateConfigFolder(configFolder_); }

    // Each test gets a fresh program folder, so its settings file starts out missing unless the
    // test writes one.
    void init() {
        program_ = std::make_unique<QTemporaryDir>();
        QVERIFY(program_->isValid());
        iniPath_ = program_->filePath("Tessard.ini");
    }

    // Settings read at start, written at the end: the defaults and every key on a first run.
    void firstRunStartsWithDefaultsAndWritesEveryKey() {
        TScriptedPrompt prompt;
        auto window = Show(prompt);
        QVERIFY(window);
        for (int slot = 0; slot < TfmMain::kExternalProgramSlots; ++slot) {
            QCOMPARE(SlotOf(*window, slot), Unregistered(slot));
        }
        QCOMPARE(window->TempDir(), ProgramFolder());
        // The plug-ins beside the program are the default; it is not written, so the file stays
        // right when the program moves.
        QCOMPARE(window->SpiDir(), ProgramFolder() + "plugins");
        // Destroying the window writes the settings file.
        window.reset();
        QString expected;
        // Five slot sections, numbered from 0, lead the written file, followed by the path section
        // holding only the exchange folder.
        for (int slot = 0; slot < 5; ++slot) {
            expected += QStringLiteral("[Soft%1]\nEnabled=0\nName=未登録\nFile=*.exe\n").arg(slot);
        }
        expected += "[Path]\nTemp=" + ProgramFolder() + "\n";
        // The window's place follows, in a section of its own.
        const QString written = Contents(iniPath_);
        QCOMPARE(written.left(expected.size()), expected);
        // The window's place follows directly after the path section.
        QVERIFY2(written.mid(expected.size()).startsWith("[MainWindow]\nLeft="), qPrintable(written));
        QCOMPARE(prompt.Messages.size(), size_t(0));
    }

    void readsAHandEditedFileAndWritesItBackInPlace() {
        // Enabled=2 and an ampersand in the name test how loosely values are read; Susie sets the
        // plug-in folder, and Extra and the Window section are keys the window does not use.
        WriteText(iniPath_,
                  "[Path]\nSusie=/opt/spi\nTemp=/var/exchange\nExtra=kept\n"
                  "[Soft3]\nEnabled=2\nName=edit&tool\nFile=/usr/bin/edit tool\n"
                  "[Window]\nLeft=10\n");
        TScriptedPrompt prompt;
        auto window = Show(prompt);
        QVERIFY(window);
        // Any nonzero Enabled counts as on, and the name is shown after the slot's accelerator
        // exactly as written.
        QCOMPARE(SlotOf(*window, 3), (TSlotState{true, "&4 edit&tool", "/usr/bin/edit tool", true,
                                                 "&4 edit&tool", "/usr/bin/edit tool"}));
        QCOMPARE(SlotOf(*window, 2), Unregistered(2));
        QCOMPARE(window->TempDir(), QString("/var/exchange"));
        QCOMPARE(window->SpiDir(), QString("/opt/spi"));
        // An empty plug-in folder means the default, so the written file drops the Susie key.
        window->SetProgramFolders(window->ExeDir(), window->TempDir(), QString());
        window.reset();
        const QString text = Contents(iniPath_);
        // Existing sections keep their place, Enabled is written back as 1, unknown keys stay, and
        // the missing slot sections are appended after the old text.
        QVERIFY2(text.startsWith("[Path]\nTemp=/var/exchange\nExtra=kept\n"
                                 "[Soft3]\nEnabled=1\nName=edit&tool\nFile=/usr/bin/edit tool\n"
                                 "[Window]\nLeft=10\n[Soft0]\n"),
                 qPrintable(text));
    }

    // Values the window shows but cannot hold byte for byte (a path that is not UTF-8, a value
    // longer than is read) go back to the file as they were, in a file of CR line ends.
    void valuesTheUserDidNotChangeKeepTheirBytes() {
        // Line ends here are single carriage returns, the exchange folder holds bytes that are not
        // valid UTF-8, and the file path is over 3000 characters long.
        QByteArray bytes = "[Path]\rTemp=/var/ex\xff\xfe/\r[Soft1]\rEnabled=1\rName=tool\rFile=/opt/";
        bytes += QByteArray(3000, 'f') + "\r";
        {
            QFile file(iniPath_);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        }
        TScriptedPrompt prompt;
        auto window = Show(prompt);
        QVERIFY(window);
        // The slot's name is still read from such a file.
        QCOMPARE(SlotOf(*window, 1).Caption, QString("&2 tool"));
        window.reset();
        QFile file(iniPath_);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray written = file.readAll();
        // The rewritten file must start with the old bytes unchanged.
        QVERIFY2(written.startsWith(bytes), written.left(80).constData());
    }

    void aFailedWriteNamesTheFile() {
        // A folder in the file's place cannot be replaced, whoever runs the test.
        QVERIFY(QDir(program_->path()).mkdir("Tessard.ini"));
        TScriptedPrompt prompt;
        auto window = Show(prompt);
        QVERIFY(window);
        // Destroying the window tries to write over the folder, which yields exactly one message.
        window.reset();
        QCOMPARE(prompt.Messages.size(), size_t(1));
        QCOMPARE(prompt.Messages[0].Caption, QString("Tessard"));
        QVERIFY2(prompt.Messages[0].Text.startsWith("設定ファイル " + iniPath_ + " に書き込めません。"),
                 qPrintable(prompt.Messages[0].Text));
    }

    void aWindowNeverShownWritesNothing() {
        TScriptedPrompt prompt;
        {
            TfmMain window(prompt, {});
            window.SetProgramFolders(ProgramFolder(), window.TempDir(), window.SpiDir());
        }
        // A window destroyed without being shown never starts up, so no settings file appears.
        QVERIFY(!QFile::exists(iniPath_));
    }

    void optionsShowTheCurrentSettings() {
        TScriptedPrompt prompt;
        auto window = Show(prompt);
        QVERIFY(window);
        bool checked = false;
        WhileOptionsShown(*window, [&](TfmOption& dialog) {
            QCOMPARE(dialog.windowTitle(), QString("オプション"));
            // The dialog has a fixed size of 337 by 281.
            QCOMPARE(dialog.size(), QSize(337, 281));
            QCOMPARE(dialog.PageCtrl->tabText(0), QString("外部ソフト"));
            QCOMPARE(dialog.Label1->text(), QString("名前"));
            QCOMPARE(dialog.Label2->text(), QString("ファイル"));
            QCOMPARE(dialog.Label3->text(), QString("一時ファイルのフォルダ"));
            for (int slot = 0; slot < TfmOption::kSlots; ++slot) {
                QCOMPARE(dialog.cb[size_t(slot)]->text(), QString::number(slot + 1));
                QVERIFY(!dialog.cb[size_t(slot)]->isChecked());
                QCOMPARE(dialog.edName[size_t(slot)]->text(), QString("未登録"));
                QCOMPARE(dialog.edPath[size_t(slot)]->text(), QString("*.exe"));
                QCOMPARE(dialog.rb[size_t(slot)]->text(), QString("参照"));
            }
            QCOMPARE(dialog.edTemp->text(), ProgramFolder());
            checked = true;
        });
        QVERIFY(checked);
    }

    // Browsing in the row of slot 3 sets its path and name and ticks it; OK puts it in the menus
    // and the settings file.
    void browsingRegistersAProgram() {
        TScriptedPrompt prompt;
        auto window = Show(prompt);
        QVERIFY(window);
        // The scripted prompt answers the next file dialog with this path.
        prompt.Files.push_back(QString("/usr/bin/edit-tool"));
        WhileOptionsShown(*window, [&](TfmOption& dialog) {
            // Browsing takes the file's base name as the name and ticks the row.
            QTest::mouseClick(dialog.rb[3], Qt::LeftButton);
            QCOMPARE(dialog.edPath[3]->text(), QString("/usr/bin/edit-tool"));
            QCOMPARE(dialog.edName[3]->text(), QString("edit-tool"));
            QVERIFY(dialog.cb[3]->isChecked());
            for (int slot : {0, 1, 2, 4}) {
                QVERIFY(!dialog.cb[size_t(slot)]->isChecked());
                QCOMPARE(dialog.edName[size_t(slot)]->text(), QString("未登録"));
                QCOMPARE(dialog.edPath[size_t(slot)]->text(), QString("*.exe"));
            }
            QTest::mouseClick(dialog.btnOK, Qt::LeftButton);
        });
        QCOMPARE(prompt.Dialogs.size(), size_t(1));
        // The file dialog starts from the row's current path text, must open an existing file, and
        // is shown only once.
        QCOMPARE(prompt.Dialogs[0].FileName, QString("*.exe"));
        QCOMPARE(prompt.Dialogs[0].Kind, TFileDialog::TKind::Open);
        QVERIFY(prompt.Dialogs[0].MustExist);
        QCOMPARE(SlotOf(*window, 3), (TSlotState{true, "&4 edit-tool", "/usr/bin/edit-tool", true,
                                                 "&4 edit-tool", "/usr/bin/edit-tool"}));
        QCOMPARE(SlotOf(*window, 2), Unregistered(2));

        // Unticking keeps the name and the path.
        WhileOptionsShown(*window, [&](TfmOption& dialog) {
            QVERIFY(dialog.cb[3]->isChecked());
            // Unticking disables the menu item and hides the popup one, but both keep their
            // caption and hint.
            dialog.cb[3]->setChecked(false);
            QTest::mouseClick(dialog.btnOK, Qt::LeftButton);
        });
        QCOMPARE(SlotOf(*window, 3), (TSlotState{false, "&4 edit-tool", "/usr/bin/edit-tool", false,
                                                 "&4 edit-tool", "/usr/bin/edit-tool"}));
        window.reset();
        // The unticked slot is saved with Enabled=0 and keeps its name and path.
        QVERIFY(Contents(iniPath_).contains("[Soft3]\nEnabled=0\nName=edit-tool\nFile=/usr/bin/edit-tool\n"));
    }

    // Each row chooses the exchange file's format; the settings file keeps it as "Exchange" and keeps
    // the keys it does not know.
    void eachSlotChoosesBmpOrPng() {
        // Slot 1 asks for PNG and carries a key the window does not know.
        WriteText(iniPath_,
                  "[Soft1]\nEnabled=1\nName=paint\nFile=/usr/bin/paint\nExchange=PNG\nColour=blue\n");
        TScriptedPrompt prompt;
        auto window = Show(prompt);
        QVERIFY(window);
        QCOMPARE(window->OptionChoices().Slots[1].Exchange, TPictureFileKind::Png);
        // A slot without an Exchange key uses BMP.
        QCOMPARE(window->OptionChoices().Slots[2].Exchange, TPictureFileKind::Bmp);
        WhileOptionsShown(*window, [&](TfmOption& dialog) {
            for (int slot = 0; slot < TfmOption::kSlots; ++slot) {
                const QComboBox* box = dialog.cmbExchange[size_t(slot)];
                QCOMPARE(box->count(), 2);
                QCOMPARE(box->itemText(0), QString("BMP"));
                QCOMPARE(box->itemText(1), QString("PNG"));
                QCOMPARE(box->currentText(), QString(slot == 1 ? "PNG" : "BMP"));
            }
            dialog.cmbExchange[1]->setCurrentIndex(0);
            dialog.cmbExchange[4]->setCurrentIndex(1);
            // Cancel drops both combo changes.
            QTest::mouseClick(dialog.btnCancel, Qt::LeftButton);
        });
        QCOMPARE(window->OptionChoices().Slots[1].Exchange, TPictureFileKind::Png);
        QCOMPARE(window->OptionChoices().Slots[4].Exchange, TPictureFileKind::Bmp);
        WhileOptionsShown(*window, [&](TfmOption& dialog) {
            QCOMPARE(dialog.cmbExchange[4]->currentText(), QString("BMP"));
            dialog.cmbExchange[1]->setCurrentIndex(0);
            dialog.cmbExchange[4]->setCurrentIndex(1);
            // The same changes confirmed with OK do take effect.
            QTest::mouseClick(dialog.btnOK, Qt::LeftButton);
        });
        QCOMPARE(window->OptionChoices().Slots[1].Exchange, TPictureFileKind::Bmp);
        QCOMPARE(window->OptionChoices().Slots[4].Exchange, TPictureFileKind::Png);
        window.reset();
        const QString text = Contents(iniPath_);
        // With slot 1 back on BMP its Exchange key is dropped from the file, while the unknown
        // Colour key stays.
        QVERIFY2(text.startsWith("[Soft1]\nEnabled=1\nName=paint\nFile=/usr/bin/paint\nColour=blue\n"),
                 qPrintable(text));
        // Slot 4, now on PNG, gains an Exchange key.
        QVERIFY2(text.contains("[Soft4]\nEnabled=0\nName=未登録\nFile=*.exe\nExchange=PNG\n"),
                 qPrintable(text));
    }

    void cancelChangesNothing() {
        TScriptedPrompt prompt;
        auto window = Show(prompt);
        QVERIFY(window);
        // Two empty answers cancel the file dialog and then the folder dialog.
        prompt.Files.push_back(std::nullopt);
        prompt.Files.push_back(std::nullopt);
        WhileOptionsShown(*window, [&](TfmOption& dialog) {
            // Cancelled file and folder dialogs change nothing either.
            QTest::mouseClick(dialog.rb[0], Qt::LeftButton);
            QTest::mouseClick(dialog.btnTemp, Qt::LeftButton);
            QCOMPARE(dialog.edPath[0]->text(), QString("*.exe"));
            QVERIFY(!dialog.cb[0]->isChecked());
            QCOMPARE(dialog.edTemp->text(), ProgramFolder());
            dialog.cb[1]->setChecked(true);
            dialog.edName[1]->setText("changed");
            dialog.edTemp->setText("/elsewhere/");
            // Cancel also drops the ticks and texts typed into the dialog.
            QTest::mouseClick(dialog.btnCancel, Qt::LeftButton);
        });
        QCOMPARE(SlotOf(*window, 1), Unregistered(1));
        QCOMPARE(window->TempDir(), ProgramFolder());
        // Reopening shows the stored settings, not what was typed before Cancel.
        WhileOptionsShown(*window, [&](TfmOption& dialog) {
            QCOMPARE(dialog.edName[1]->text(), QString("未登録"));
            QVERIFY(!dialog.cb[1]->isChecked());
        });
    }

    void theFolderEndsWithASeparator() {
        TScriptedPrompt prompt;
        auto window = Show(prompt);
        QVERIFY(window);
        struct Case {
            QString typed;
            QString stored;
        };
        // A missing trailing slash is added, non-ASCII folders are kept, and an empty folder falls
        // back to the program folder.
        const Case cases[] = {
            {"/data/exchange", "/data/exchange/"},
            {"/data/exchange/", "/data/exchange/"},
            {"/data/ü", "/data/ü/"},
            {"", ProgramFolder()},
        };
        for (const Case& c : cases) {
            WhileOptionsShown(*window, [&](TfmOption& dialog) {
                dialog.edTemp->setText(c.typed);
                QTest::mouseClick(dialog.btnOK, Qt::LeftButton);
            });
            QCOMPARE(window->TempDir(), c.stored);
        }

        // The folder dialog's answer gains a trailing slash too.
        prompt.Files.push_back(QString("/srv/exchange"));
        WhileOptionsShown(*window, [&](TfmOption& dialog) {
            dialog.edTemp->setText("/start/here/");
            QTest::mouseClick(dialog.btnTemp, Qt::LeftButton);
            QCOMPARE(dialog.edTemp->text(), QString("/srv/exchange/"));
        });
        QCOMPARE(prompt.Dialogs.back().Kind, TFileDialog::TKind::Folder);
        // The folder dialog starts from the text in the box at the moment of browsing.
        QCOMPARE(prompt.Dialogs.back().InitialDir, QString("/start/here/"));
    }

private:
    // With a trailing slash, as the window stores its folders.
    QString ProgramFolder() const { return program_->path() + '/'; }

    // A window whose program folder, and so its settings file, is the test's own.
    std::unique_ptr<TfmMain> Show(TPrompt& prompt) {
        auto window = std::make_unique<TfmMain>(prompt, QStringList());
        // The program folder doubles as the exchange folder, and plug-ins come from the bundled
        // folder beside it.
        window->SetProgramFolders(ProgramFolder(), ProgramFolder(), BundledPluginFolder(ProgramFolder()));
        window->show();
        // A null result means the window was never exposed.
        if (!QTest::qWaitForWindowExposed(window.get())) {
            return nullptr;
        }
        return window;
    }

    // Lives for the whole run, while the program folder and the settings path are renewed for each
    // test.
    QTemporaryDir configFolder_;
    std::unique_ptr<QTemporaryDir> program_;
    QString iniPath_;
};

QTEST_MAIN(MainSettingsTest)
#include "main_settings_test.moc"
