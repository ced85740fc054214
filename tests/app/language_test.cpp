// One language at a time: the windows in English from the English translation, in Japanese as
// written with Qt's standard dialogs and buttons in Japanese too, and the texts that the libraries
// without Qt hand to the windows in the window's language.
#include <QAction>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QKeySequence>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <new>

#define TESSARD_TEST_CHOOSES_LANGUAGE
#include "AppTestSupport.h"
#include "Exception.h"
#include "Language.h"
#include "Option.h"
#include "Resize.h"
#include "Translation.h"
#include "WaitNote.h"

namespace {

QString Contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// What a window shows in one language.
struct TWindowTexts {
    QStringList Menus;
    QStringList FileItems;
    QStringList EditItems;
    QStringList ViewItems;
    QString FirstSlot;
    QString Options;
    QString Resize;
};

TWindowTexts TextsOf(const TfmMain& window) {
    TWindowTexts texts;
    for (const QMenu* menu : {window.mnFile, window.mnEdit, window.mnOtherSoft, window.mnView}) {
        texts.Menus << menu->title();
    }
    for (const QAction* item : {window.mnOpen, window.mnSusie, window.mnSave, window.mnSaveAs,
                                window.mnExportCells, window.mnEnd}) {
        texts.FileItems << item->text();
    }
    for (const QAction* item :
         {window.mnUndo, window.mnRedo, window.mnCut, window.mnCopy, window.mnPaste, window.mnClearSelect,
          window.mnResize, window.mnCopyToFile, window.mnPasteFromFile}) {
        texts.EditItems << item->text();
    }
    for (const QAction* item :
         {window.mnBig, window.mnSmall, window.mnZoomNormal, window.mnShowGrid, window.mnAbout}) {
        texts.ViewItems << item->text();
    }
    texts.FirstSlot = window.mnSoft[0]->text();
    texts.Options = window.fmOption->windowTitle();
    texts.Resize = window.fmResize->windowTitle();
    return texts;
}

// The texts of Qt's own message box and file dialog.
QStringList QtTexts() {
    QMessageBox box(QMessageBox::Question, "", "", QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    return {box.button(QMessageBox::Yes)->text(), box.button(QMessageBox::No)->text(),
            box.button(QMessageBox::Cancel)->text(), dialog.labelText(QFileDialog::LookIn),
            dialog.labelText(QFileDialog::Reject)};
}

}  // namespace

class LanguageTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { UsePrivateConfigFolder(configFolder_); }

    void theRequestWinsThenTheUsersLanguagesInTheirOrder() {
        struct Case {
            const char* requested;
            QStringList userLanguages;
            TLanguage expected;
        };
        const Case cases[] = {
            {"", {"ja-JP", "ja"}, TLanguage::Japanese},
            {"", {"en-US"}, TLanguage::English},
            // The first language the program speaks, in the user's order.
            {"", {"fr-FR", "ja-JP", "en-US"}, TLanguage::Japanese},
            {"", {"de-DE", "en-GB", "ja"}, TLanguage::English},
            // Nothing the program speaks, or no locale at all: English.
            {"", {"fr-FR"}, TLanguage::English},
            {"", {"C"}, TLanguage::English},
            {"", {}, TLanguage::English},
            {"en", {"ja-JP"}, TLanguage::English},
            {"ja", {"en-US"}, TLanguage::Japanese},
            {"ja_JP.UTF-8", {"en-US"}, TLanguage::Japanese},
            {" EN ", {"ja-JP"}, TLanguage::English},
            // A request the program cannot follow leaves the choice to the locale.
            {"fr", {"ja-JP"}, TLanguage::Japanese},
            {"japanese", {"en-US"}, TLanguage::English},
        };
        for (const Case& c : cases) {
            QVERIFY2(ChooseLanguage(c.requested, c.userLanguages) == c.expected, c.requested);
        }
    }

    // Alt and a letter reach one item of a menu of the English menu bar, whose letters are ours to choose
    // (the Japanese captions are given as they are).
    void everyEnglishMenuItemHasALetterOfItsOwn() {
        const TLanguageTranslations english(TLanguage::English, TESSARD_TRANSLATIONS_DIR);
        TScriptedPrompt prompt;
        auto window = ShowMainWindow(prompt);
        QVERIFY(window);
        for (const QMenu* menu : {window->mnFile, window->mnEdit, window->mnOtherSoft, window->mnView}) {
            QMap<QString, QString> itemOfLetter;
            for (const QAction* item : menu->actions()) {
                const QString letter = QKeySequence::mnemonic(item->text()).toString();
                if (letter.isEmpty()) continue;
                QVERIFY2(!itemOfLetter.contains(letter),
                         qPrintable(item->text() + " and " + itemOfLetter.value(letter)));
                itemOfLetter.insert(letter, item->text());
            }
        }
    }

    void anEnglishWindowSpeaksEnglish() {
        const TLanguageTranslations english(TLanguage::English, TESSARD_TRANSLATIONS_DIR);
        TScriptedPrompt prompt;
        auto window = ShowMainWindow(prompt);
        QVERIFY(window);

        const TWindowTexts texts = TextsOf(*window);
        QCOMPARE(texts.Menus, (QStringList{"&File", "&Edit", "E&xternal Programs", "&View"}));
        QCOMPARE(texts.FileItems, (QStringList{"&Open...", "&Plug-in Folder...", "&Save", "Save &As...",
                                               "&Export All Cells...", "E&xit"}));
        QCOMPARE(texts.EditItems,
                 (QStringList{"&Undo", "&Redo", "Cu&t", "&Copy", "&Paste", "De&select", "Canvas Si&ze...",
                              "C&opy to File...", "Paste &from File..."}));
        QCOMPARE(texts.ViewItems,
                 (QStringList{"Zoom &In", "Zoom &Out", "&Normal Size", "Show &Grid", "&About Tessard"}));
        QCOMPARE(texts.FirstSlot, QString("&1 Empty"));
        QCOMPARE(texts.Options, QString("Options"));
        QCOMPARE(texts.Resize, QString("Canvas Size"));
        QCOMPARE(QtTexts(), (QStringList{"&Yes", "&No", "Cancel", "Look in:", "Cancel"}));

        // A message of the window, one of a library without Qt, one of the toolkit stand-ins.
        const QString missing = folder_.filePath("missing.png");
        prompt.Files.push_back(missing);
        window->mnOpen->trigger();
        WhileDialogShown<TfmResize>(
            *window, *window->fmResize,
            [](TfmResize& dialog) {
                dialog.edWidth->clear();
                dialog.btnOK->click();
            },
            [&] { window->mnResize->trigger(); });
        const QString taken = TakenFileName();
        NameDocument(*window, taken);
        window->mnSave->trigger();
        // The export dialog refuses a name template with the sheet library's reason, which is English as
        // written.
        QString exportTitle;
        WhileExportShown(*window, [&](TfmExportCells& dialog) {
            exportTitle = dialog.windowTitle();
            dialog.edFolder->setText(folder_.path());
            dialog.edName->setText("{nope}");
            dialog.btnOK->click();
        });
        QCOMPARE(exportTitle, QString("Export All Cells"));
        {
            // Closed before the window, its parent, goes.
            const TWaitNote progress(window.get(), "", [] { return TProgressState{0, 1, false}; });
            QCOMPARE(progress.findChild<QPushButton*>("btnStopWaiting")->text(), QString("Cancel"));
        }
        QCOMPARE(prompt.Messages.size(), size_t(4));
        QCOMPARE(prompt.Messages[0].Caption, QString("Error"));
        // The reader's reason follows in the window's language.
        QCOMPARE(prompt.Messages[0].Text, "Cannot open the picture file " + missing +
                                              ".\nCannot open file \"" + missing +
                                              "\": No such file or directory");
        QCOMPARE(prompt.Messages[1].Caption, QString("Error"));
        QCOMPARE(prompt.Messages[1].Text, QString("Enter a width."));
        QCOMPARE(prompt.Messages[2].Text, "Cannot save the picture file " + taken + ".\nCannot write \"" +
                                              taken + "\": it is a folder");
        QCOMPARE(prompt.Messages[3].Text,
                 QString("The file names are not valid.\nunknown field {nope} in the name "
                         "template (known: {name}, {row}, {col}, {index})"));
        QCOMPARE(ErrorText(std::bad_alloc()), QString("Not enough memory."));
        // A codec's own words on damaged data stand as they are in English.
        QCOMPARE(ReadFailureText(EInvalidGraphic("Read Image (PNG): Read Error")),
                 QString("Read Image (PNG): Read Error"));

        // The untouched slots' name is kept in the settings file as written, whatever the language.
        SetModified(*window, true);
        prompt.Answers.push_back(TMessageAnswer::No);
        QVERIFY(window->close());
        QCOMPARE(prompt.Messages.back().Text, QString("Save the changes?"));
        window.reset();
        const QString settings = Contents(PrivateProgramFolder() + "Tessard.ini");
        QVERIFY2(settings.contains("[Soft0]\nEnabled=0\nName=未登録\n"), qPrintable(settings));
        QVERIFY(!settings.contains("Empty"));
    }

    void aJapaneseWindowHasJapaneseQtDialogsAndMessages() {
        const TLanguageTranslations japanese(TLanguage::Japanese, TESSARD_TRANSLATIONS_DIR);
        // A codec's English words on damaged data give way to the window's own; a file error is translated.
        QCOMPARE(ReadFailureText(EInvalidGraphic("Read Image (PNG): Read Error")),
                 QString("ファイルが壊れているか、読めない形式です。"));
        TScriptedPrompt prompt;
        auto window = ShowMainWindow(prompt);
        QVERIFY(window);

        const TWindowTexts texts = TextsOf(*window);
        QCOMPARE(texts.Menus, (QStringList{"ﾌｧｲﾙ(&F)", "編集(&E)", "外部ソフト(&O)", "表示(&V)"}));
        QCOMPARE(texts.FirstSlot, QString("&1 未登録"));
        QCOMPARE(QtTexts(), (QStringList{"はい(&Y)", "いいえ(&N)", "キャンセル", "アドレス:", "キャンセル"}));

        const QString taken = TakenFileName();
        NameDocument(*window, taken);
        window->mnSave->trigger();
        QCOMPARE(prompt.Messages.size(), size_t(1));
        QCOMPARE(prompt.Messages[0].Text, "画像ファイル " + taken + " は保存できません。\n「" + taken +
                                              "」に書き込めません：フォルダです");

        window.reset();

        // The BMP reader's reason comes in Japanese too, its value in its place: a file header, then an
        // info header of an unknown size. Saving the empty picture the failed open leaves is refused in
        // Japanese as well.
        const QString broken = folder_.filePath("broken.bmp");
        QFile file(broken);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("BM") + QByteArray(12, '\0') + QByteArray("\x29\0\0\0", 4));
        file.close();
        TScriptedPrompt brokenPrompt;
        window = ShowMainWindow(brokenPrompt, {broken});
        QVERIFY(window);
        const QString empty = folder_.filePath("empty.png");
        NameDocument(*window, empty);
        window->mnSave->trigger();
        QCOMPARE(brokenPrompt.Messages.size(), size_t(2));
        QCOMPARE(brokenPrompt.Messages[0].Text,
                 "画像ファイル " + broken +
                     " は開けません。\nBMP ファイルが正しくありません：ビットマップヘッダーの大きさ 41 "
                     "には対応していません");
        QCOMPARE(brokenPrompt.Messages[1].Text,
                 "画像ファイル " + empty +
                     " は保存できません。\n画像が空です（PNG には幅や高さが 0 の画像を書き込めません）");
    }

private:
    // A picture's name that a folder already holds, so saving to it fails for any user, root too.
    QString TakenFileName() {
        const QString name = folder_.filePath("taken.bmp");
        QDir().mkpath(name);
        return name;
    }

    QTemporaryDir configFolder_;
    QTemporaryDir folder_;
};

QTEST_MAIN(LanguageTest)
#include "language_test.moc"
