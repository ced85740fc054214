// Handing the selection or the whole picture to an external program and taking it back.
#include <sys/stat.h>

#include <QAction>
#include <QDir>
#include <QFile>

#include "AppTestSupport.h"
#include "EditTestSupport.h"
#include "PictureTestSupport.h"
#include "SlotItems.h"

namespace {

// Copies the width x height block whose top-left corner is (x, y) into a new 24-bit bitmap, so one
// region of a picture can be compared on its own. For example, Piece(bmp, 0, 64, 200, 36) is the
// strip from the bottom of a 32-high selection at y 32 down to the last row of a 100-high picture.
TBitmap Piece(const TBitmap& picture, int x, int y, int width, int height) {
    TBitmap piece(width, height, pf24bit);
    piece.CopyRect(Rect(0, 0, width, height), picture, Rect(x, y, x + width, y + height));
    return piece;
}

}  // namespace

// Each test registers a shell script as one of the window's external-program slots, triggers that
// slot's menu or pop-up item, and checks the document, the messages and notes recorded by prompt_,
// and, through cleanup, that the exchange folder is left empty.
class MainSoftsTest : public QObject {
    Q_OBJECT

private slots:
    // Runs once before all tests. The folders made here last as long as the QTemporaryDir members
    // that own them.
    void initTestCase() {
        UsePrivateConfigFolder(configFolder_);
        // Blanks in both paths: the program and the exchange file reach exec as they stand.
        QVERIFY(QDir(folder_.path()).mkpath("my programs"));
        // The expected messages in the tests spell this path out in full, so the blank inside it
        // is part of what they check.
        QVERIFY(QDir(folder_.path()).mkpath("exchange folder"));
        // The trailing slash matters: tests join exchange_ directly with a file name such as
        // Tmp0000a.bmp.
        exchange_ = folder_.filePath("exchange folder") + '/';
    }

    // Runs before every test. Each test gets a new window that reports to prompt_ and has a 200 x
    // 100 pattern picture open under an empty name.
    void init() {
        window_ = ShowMainWindow(prompt_);
        QVERIFY(window_);
        // Only the exchange folder changes; the other two folders are passed back as the window
        // already has them.
        window_->SetProgramFolders(window_->ExeDir(), exchange_, window_->SpiDir());
        window_->Document().Open(TPicture(PatternPicture(200, 100)), std::string());
        window_->UpdateView(true);
    }

    // Runs after every test. The window was built from prompt_, so it is destroyed before prompt_
    // is replaced.
    void cleanup() {
        window_.reset();
        prompt_ = TScriptedPrompt();
        // Every test, including the failing cases, must leave no exchange file behind.
        QVERIFY(QDir(exchange_).isEmpty());
    }

    // A 64 x 32 piece edited to 128 x 64 comes back scaled into the selection.
    void theSelectionComesBackScaledIntoPlace() {
        // The grow tool doubles the piece and, as the comparison below shows, also mirrors it.
        Register(0, Tool("grow tool", "grow"));
        Select(32, 32, 64, 32);
        const TBitmap before = window_->Document().Bmp();
        // Nothing was queued in prompt_.Answers, so the run must finish without asking the user
        // anything.
        window_->mnSoft[0]->trigger();
        // The picture keeps its 200 x 100 size, so the 128 x 64 result was scaled back down to the
        // 64 x 32 selection.
        QCOMPARE(window_->Document().Bmp().Width(), 200);
        QCOMPARE(window_->Document().Bmp().Height(), 100);
        QVERIFY(SamePixels(Piece(window_->Document().Bmp(), 32, 32, 64, 32),
                           Flipped(Piece(before, 32, 32, 64, 32))));
        // The rows above the selection (y 0 to 32) and below it (y 64 to 100, 36 rows) must be
        // untouched.
        QVERIFY(SamePixels(Piece(window_->Document().Bmp(), 0, 0, 200, 32), Piece(before, 0, 0, 200, 32)));
        QVERIFY(SamePixels(Piece(window_->Document().Bmp(), 0, 64, 200, 36), Piece(before, 0, 64, 200, 36)));
        QVERIFY(window_->Document().Modified());
        QCOMPARE(window_->Document().SelX(), 32);
        QCOMPARE(window_->Document().SelWd(), 64);
        // The only thing shown is the note about waiting for the program, and there is no message
        // box.
        QCOMPARE(prompt_.Notes, std::vector<QString>{"「grow tool」の終了を待っています…"});
        QCOMPARE(prompt_.Messages.size(), size_t(0));

        // The return is one step: undo brings the piece back as it went out.
        window_->mnUndoClick();
        QVERIFY(SamePixels(window_->Document().Bmp(), before));
        QVERIFY(!window_->Document().Modified());
        window_->mnRedoClick();
        QVERIFY(SamePixels(Piece(window_->Document().Bmp(), 32, 32, 64, 32),
                           Flipped(Piece(before, 32, 32, 64, 32))));
    }

    // Without a selection the picture takes the new size and keeps its file name and caption; the
    // pop-up item runs the same program.
    void theWholePictureTakesTheNewSize() {
        // Slot 2 is registered on both items, and the pop-up item is the one triggered here.
        Register(2, Tool("grow", "grow"));
        NameDocument(*window_, "/pictures/sheet.png");
        const TBitmap before = window_->Document().Bmp();
        window_->mnpSoft[2]->trigger();
        // Without a selection the whole 200 x 100 picture goes out. It comes back doubled to 400 x
        // 200 and is kept at that size.
        QCOMPARE(window_->Document().Bmp().Width(), 400);
        QCOMPARE(window_->Document().Bmp().Height(), 200);
        // The expected result is the mirrored original stretched to the new size by the same
        // StretchDraw the bitmap offers.
        TBitmap expected(400, 200, pf24bit);
        expected.StretchDraw(Rect(0, 0, 400, 200), Flipped(before));
        QVERIFY(SamePixels(window_->Document().Bmp(), expected));
        // The selection size follows the new picture size even though no selection is placed (SelX
        // is -1 after redo below).
        QCOMPARE(window_->Document().SelWd(), 400);
        QCOMPARE(window_->Document().SelHt(), 200);
        // Undo gives the picture its old size back.
        window_->mnUndoClick();
        QVERIFY(SamePixels(window_->Document().Bmp(), before));
        window_->mnRedoClick();
        QVERIFY(SamePixels(window_->Document().Bmp(), expected));
        QCOMPARE(window_->Document().SelX(), -1);
        QCOMPARE(DocumentName(*window_), QString("/pictures/sheet.png"));
        // The caption shows the file's base name followed by the modified mark.
        QCOMPARE(ShownTitle(*window_), QString("sheet.png*"));
        QVERIFY(window_->Document().Modified());
    }

    // With no file name, the caption stays the program's bare caption plus the modified mark, and
    // no name is invented.
    void anUntitledPictureKeepsItsCaption() {
        Register(0, Tool("flip", "flip"));
        window_->mnSoft[0]->trigger();
        QCOMPARE(ShownTitle(*window_), QString("Tessard*"));
        QVERIFY(DocumentName(*window_).isEmpty());
        QVERIFY(window_->Document().Modified());
    }

    // A program that cannot be started, or a result that cannot be read: a message, and the picture
    // and its modified flag as they were.
    void failuresLeaveThePicture() {
        // The garbage mode leaves a result that cannot be read as BMP, which produces the third
        // case's message.
        const QString garbage = Tool("garbage", "garbage");
        struct Case {
            QString program;
            QString caption;
            QString text;
        };
        // The three ways to fail: the unregistered placeholder "*.exe", a path that does not exist
        // (with a blank in the folder name), and an unreadable result.
        const Case cases[] = {
            {"*.exe", "エラー", "外部ソフト *.exe を起動できません。\nファイルが見つかりません。"},
            {folder_.filePath("my programs/missing"), "エラー",
             "外部ソフト " + folder_.filePath("my programs/missing") +
                 " を起動できません。\nファイルが見つかりません。"},
            {garbage, "エラー",
             "画像ファイル " + exchange_ +
                 "Tmp0000a.bmp は開けません。\nBMP "
                 "ファイルが正しくありません：ファイルが「BM」で始まっていません"},
        };
        // Each case runs once with the picture unmodified and once modified, so the flag is
        // checked to come back as it was in both states.
        for (const Case& c : cases) {
            for (bool modified : {false, true}) {
                // A fresh prompt for each run, so Messages holds only this run's single message.
                prompt_ = TScriptedPrompt();
                Register(1, c.program);
                SetModified(*window_, modified);
                // A 32 x 32 selection, so a piece rather than the whole picture goes out on each
                // failing path.
                Select(32, 0, 32, 32);
                const TBitmap before = window_->Document().Bmp();
                window_->mnSoft[1]->trigger();
                QVERIFY(SamePixels(window_->Document().Bmp(), before));
                QCOMPARE(window_->Document().Modified(), modified);
                QCOMPARE(prompt_.Messages.size(), size_t(1));
                QCOMPARE(prompt_.Messages[0].Caption, c.caption);
                QCOMPARE(prompt_.Messages[0].Text, c.text);
                // The prompt was asked nothing beyond what it expected, since no answers were
                // queued.
                QCOMPARE(prompt_.Unexpected, 0);
                // Checked inside the loop as well, because cleanup only sees the state after the
                // last run.
                QVERIFY(QDir(exchange_).isEmpty());
            }
        }
    }

    void aMissingExchangeFolderStartsNothing() {
        const QString log = folder_.filePath("arguments.log");
        // The script writes its argument list to the log; if the log does not exist, the program
        // never ran.
        Register(0, Script("show args", "exec '" EXCHANGE_TOOL "' args '" + log + "' \"$@\""));
        // The exchange folder points at a folder that was never created, so the exchange file
        // cannot be written.
        window_->SetProgramFolders(window_->ExeDir(), folder_.filePath("missing") + '/', window_->SpiDir());
        window_->mnSoft[0]->trigger();
        QCOMPARE(prompt_.Messages.size(), size_t(1));
        QCOMPARE(prompt_.Messages[0].Caption, QString("Tessard"));
        // The message names the full path of the exchange file that could not be written.
        QVERIFY(prompt_.Messages[0].Text.contains(folder_.filePath("missing") + "/Tmp0000a.bmp"));
        QVERIFY(!QFile::exists(log));
        QVERIFY(!window_->Document().Modified());
    }

    // A program that hands the file on and ends at once: the user waits for the file to change.
    void aQuickExitAsksToWaitForTheFile() {
        // The script returns at once and leaves a background job that flips the file one second
        // later. From the window's side, the program exits before the file changes.
        Register(0, Script("hand over", "( sleep 1; '" EXCHANGE_TOOL "' flip \"$1\" ) >/dev/null 2>&1 &"));
        const TBitmap before = window_->Document().Bmp();
        // Yes to the question whether to wait for the file. The flipped picture below shows that
        // the waiting took in the later write.
        prompt_.Answers.push_back(TMessageAnswer::Yes);
        window_->mnSoft[0]->trigger();
        QCOMPARE(prompt_.Messages.size(), size_t(1));
        QCOMPARE(prompt_.Messages[0].Caption, QString("Tessard"));
        QCOMPARE(prompt_.Messages[0].Buttons, TMessageButtons::YesNo);
        QCOMPARE(prompt_.Messages[0].Icon, TMessageIcon::Question);
        // Two notes appear in order: one while the program runs, then one while waiting for the
        // file to be saved.
        QCOMPARE(prompt_.Notes, (std::vector<QString>{"「hand over」の終了を待っています…",
                                                      "「hand over」で画像が保存されるのを待っています…"}));
        QVERIFY(SamePixels(window_->Document().Bmp(), Flipped(before)));
        QVERIFY(window_->Document().Modified());
    }

    void aQuickExitWithoutChangeChangesNothing() {
        // The script exits without touching the file, and No declines waiting for it.
        Register(0, Script("nothing", "exit 0"));
        const TBitmap before = window_->Document().Bmp();
        prompt_.Answers.push_back(TMessageAnswer::No);
        window_->mnSoft[0]->trigger();
        QCOMPARE(prompt_.Messages.size(), size_t(1));
        // With the wait declined and the file unchanged, both the pixels and the modified flag
        // stay as they were.
        QVERIFY(SamePixels(window_->Document().Bmp(), before));
        QVERIFY(!window_->Document().Modified());
    }

    // Whatever 32-bit BMP or PNG the program writes, a piece that went out with transparency comes back
    // with it; one that went out opaque, a 24-bit file and a fourth byte left 0 come back opaque.
    void transparencyComesBackFromEveryKindOfFile() {
        struct Case {
            const char* kind;
            TPictureFileKind format;
            bool transparentPiece;
            bool alphaBack;
        };
        // Each case gives the file kind the script writes, the exchange format of slot 3, whether
        // the piece that goes out has transparency, and whether alpha is expected back.
        const Case cases[] = {
            {"bgra", TPictureFileKind::Bmp, true, true},    {"masks", TPictureFileKind::Bmp, true, true},
            {"v4alpha", TPictureFileKind::Bmp, true, true}, {"png", TPictureFileKind::Png, true, true},
            {"bgr0", TPictureFileKind::Bmp, true, false},   {"rgb24", TPictureFileKind::Bmp, true, false},
            {"bgrx", TPictureFileKind::Bmp, false, false},  {"png", TPictureFileKind::Png, false, false},
        };
        for (const Case& c : cases) {
            const QString what =
                QString("%1 %2").arg(c.kind).arg(c.transparentPiece ? "transparent" : "opaque");
            // A 23 x 9 picture, either with alpha or the opaque pattern, opened fresh for each
            // case.
            const TPicture sent = c.transparentPiece ? AlphaPicture(23, 9) : TPicture(PatternPicture(23, 9));
            window_->Document().Open(sent, std::string());
            // No selection, so the whole picture is exchanged and replaced.
            window_->Document().ClearSelection();
            SetExchange(*window_, 3, c.format);
            // The script uses the first Python that can import PIL and exits with 1 if there is
            // none.
            Register(3, Script(c.kind,
                               QString("for p in python3 /usr/bin/python3; do\n"
                                       "  \"$p\" -c 'import PIL' 2>/dev/null && exec \"$p\" '%1' %2 \"$1\"\n"
                                       "done\nexit 1")
                                   .arg(PIL_EXCHANGE, c.kind)));
            window_->mnSoft[3]->trigger();
            // A message here means the case failed; what names the file kind and transparency for
            // the report.
            QVERIFY2(prompt_.Messages.empty(), qPrintable(what));
            const TPicture& back = window_->Document().Current();
            QCOMPARE(back.Width(), 23);
            QCOMPARE(back.HasAlpha(), c.alphaBack);
            for (int y = 0; y < 9; ++y) {
                for (int x = 0; x < 23; ++x) {
                    // The result is mirrored across the width: back column x holds sent column 22
                    // - x, so x 0 reads column 22 of a 23-wide picture.
                    TSeen expected = SeenAt(sent, 22 - x, y);
                    if (!c.alphaBack) {
                        // Where no alpha is expected, the expected pixel keeps its colour but
                        // becomes fully opaque.
                        expected.Opacity = 255;
                    }
                    QVERIFY2(SeenAt(back, x, y) == expected,
                             qPrintable(what + QString(" at %1,%2").arg(x).arg(y)));
                }
            }
            // Checked for each case, because cleanup only runs after the last one.
            QVERIFY(QDir(exchange_).isEmpty());
        }
    }

    // The exchange file of a PNG slot is a PNG file named like the BMP ones.
    void aPngSlotHandsOverAPngFile() {
        const QString log = folder_.filePath("arguments.log");
        // Slot 4 logs its argument count and its arguments, one per line.
        Register(4, Script("show args", "exec '" EXCHANGE_TOOL "' args '" + log + "' \"$@\""));
        SetExchange(*window_, 4, TPictureFileKind::Png);
        // The file comes back untouched at once: no need to wait for it.
        prompt_.Answers.push_back(TMessageAnswer::No);
        window_->mnpSoft[4]->trigger();
        QFile file(log);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The log shows a single argument, the exchange file, named Tmp0000a with the .png
        // extension.
        QCOMPARE(QString::fromUtf8(file.readAll()), "1\n" + exchange_ + "Tmp0000a.png\n");
    }

private:
    // Writes an sh script with the given body into "my programs" and returns its path, which is
    // what Register hands to the slot.
    QString Script(const QString& name, const QString& body) {
        const QString path = folder_.filePath("my programs/" + name);
        QFile file(path);
        if (file.open(QIODevice::WriteOnly)) {
            file.write(("#!/bin/sh\n" + body + "\n").toUtf8());
        }
        file.close();
        // Mode 0755 makes the script executable, so it can be started directly as the slot's
        // program.
        chmod(QFile::encodeName(path).constData(), 0755);
        return path;
    }
    // A script that runs the exchange tool in the given mode on its first argument, the exchange
    // file.
    QString Tool(const QString& name, const QString& mode) {
        return Script(name, "exec '" EXCHANGE_TOOL "' " + mode + " \"$1\"");
    }
    // Sets both the menu item and the pop-up item of the slot to run program, under the caption
    // "tool".
    void Register(int slot, const QString& program) {
        SetSlotItems(window_->mnSoft[size_t(slot)], window_->mnpSoft[size_t(slot)], slot, true, "tool",
                     program);
    }
    // Takes a width and height and turns them into the right and bottom edges that Rect expects.
    void Select(int x, int y, int width, int height) {
        window_->Document().Select(Rect(x, y, x + width, y + height));
    }

    // Both folders live for the whole test run: configFolder_ for settings, folder_ for scripts,
    // logs and the exchange folder.
    QTemporaryDir configFolder_;
    QTemporaryDir folder_;
    QString exchange_;
    // Records the messages, notes and dialogs the window shows and supplies the queued answers. It
    // is replaced in cleanup and before each failing run.
    TScriptedPrompt prompt_;
    // Created in init and destroyed in cleanup, so no test sees another test's window.
    std::unique_ptr<TfmMain> window_;
};

QTEST_MAIN(MainSoftsTest)
#include "main_softs_test.moc"
