// Pictures opened through the plug-ins built with the program, and the plug-in folder command.
#include <QAction>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QTemporaryDir>

#include "AppTestSupport.h"
#include "LibpngRgba.h"
#include "PluginTestSupport.h"

namespace {

// Every picture here has a partner file named by appending ".bmp" that holds its expected colours.
// Some also have one named by appending ".alpha.bmp" that holds their expected opacity. The
// trailing slash lets a bare file name be appended directly.
const QString kPictures = QStringLiteral(TESSARD_TEST_DATA_DIR "/plugins/");
// The plug-in folder built with the program. The tests pass it as the third argument of
// SetProgramFolders to put it in force.
const QString kBundledPlugins = QStringLiteral(TESSARD_SPI_DIR);
// Holds hostile.spi. Tests copy it into a temporary folder of its own, so that it is the only
// plug-in the window can find.
const QString kTestPlugins = QStringLiteral(TESSARD_TEST_SPI_DIR);

// Creates or truncates the file at path. A failed QVERIFY returns only from this helper, so the
// calling test records the failure but runs on.
void WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

}  // namespace

// Each slot shows a fresh main window with a TScriptedPrompt. The prompt answers dialogs from
// queued Files and Answers, and records the Messages, Dialogs, Notes and StopCaptions the window
// produced, which the checks then read.
class MainPluginsTest : public QObject {
    Q_OBJECT

private slots:
    // Points the program's settings at configFolder_. It must run before any window is shown, so
    // no test reads or changes the user's own settings.
    void initTestCase() { UsePrivateConfigFolder(configFolder_); }

    void picturesOpenThroughTheBundledPlugins() {
        // Tolerance is the largest difference allowed against the reference bitmap. It is 0 for
        // the GIF and 2 for the JPEGs and the lossy WebP.
        const TPluginPicture cases[] = {
            {"baseline.jpg", 2},
            {"progressive.jpg", 2},
            {"interlaced.gif", 0},
            {"lossy.webp", 2},
        };
        // Each picture gets a new window, so a title or Modified flag left by one load cannot mask
        // the next.
        for (const TPluginPicture& c : cases) {
            TScriptedPrompt prompt;
            auto window = ShowMainWindow(prompt);
            QVERIFY(window);
            window->SetProgramFolders(window->ExeDir(), window->TempDir(), kBundledPlugins);
            const QString path = kPictures + c.file;
            window->LoadImageFile(path);
            QVERIFY2(prompt.Messages.empty(), c.file);
            TBitmap expected;
            expected.LoadFromFile(QFile::encodeName(path + ".bmp").toStdString());
            // The check below rejects a negative result as well as one above the tolerance.
            const int difference = LargestDifference(window->Document().Bmp(), expected);
            QVERIFY2(difference >= 0 && difference <= c.tolerance,
                     qPrintable(QStringLiteral("%1: %2").arg(c.file).arg(difference)));
            QCOMPARE(DocumentName(*window), path);
            QCOMPARE(ShownTitle(*window), QString(c.file));
            QCOMPARE(window->Document().Modified(), false);
            QCOMPARE(window->Document().SelWd(), 37);
            QCOMPARE(window->Document().SelHt(), 29);
            // No plug-in may still be mapped in this process once the decode is over.
            QVERIFY2(!AnyPluginMapped(), c.file);
        }
    }

    // The open dialog lists what the plug-ins of the folder in force read, and every picture first.
    void theOpenDialogListsThePluginsKinds() {
        TScriptedPrompt prompt;
        auto window = ShowMainWindow(prompt);
        QVERIFY(window);
        // Two passes: an empty folder, where no plug-ins are in force, then the bundled folder.
        for (const QString& folder : {QString(), kBundledPlugins}) {
            window->SetProgramFolders(window->ExeDir(), window->TempDir(), folder);
            // A nullopt answer cancels the open dialog, which is still recorded with its filter.
            prompt.Files.push_back(std::nullopt);
            window->mnOpen->trigger();
            const QString filter = prompt.Dialogs.back().Filter;
            const bool plugins = !folder.isEmpty();
            // The filter alternates labels and pattern lists separated by '|'. Section 1 is the
            // first entry's patterns. Without plug-ins it holds 2 patterns (bmp and png). With
            // them it holds 2 + gif + webp + the four JPEG patterns = 8.
            QCOMPARE(filter.section('|', 1, 1).split(';').size(), plugins ? 8 : 2);
            // Each kind is enclosed in '|' so that it only matches a whole label and pattern pair.
            for (const char* kind : {"|GIF (*.gif)|*.gif|", "|WebP (*.webp)|*.webp|",
                                     "|JPEG (*.jpg;*.jpeg;*.jpe;*.jfif)|*.jpg;*.jpeg;*.jpe;*.jfif|"}) {
                QCOMPARE(filter.contains(kind), plugins);
            }
            QVERIFY2(filter.startsWith("画像ﾌｧｲﾙ (*.bmp, *.png"), qPrintable(filter));
            QVERIFY2(filter.endsWith("|すべてのファイル (*)|*"), qPrintable(filter));
        }
        QVERIFY(!AnyPluginMapped());
    }

    // A GIF's transparent colour and a WebP's alpha reach other programs: the clipboard's PNG holds
    // exactly the source's opacity, alpha 0 where the source is transparent.
    void transparencyOfPluginPicturesReachesTheClipboard() {
        for (const char* file : {"interlaced.gif", "frame_on_screen.gif", "lossless_alpha.webp"}) {
            TScriptedPrompt prompt;
            auto window = ShowMainWindow(prompt);
            QVERIFY(window);
            window->SetProgramFolders(window->ExeDir(), window->TempDir(), kBundledPlugins);
            const QString path = kPictures + file;
            window->LoadImageFile(path);
            QVERIFY2(prompt.Messages.empty(), file);
            QVERIFY2(window->Document().Current().HasAlpha(), file);
            window->Document().ClearSelection();
            window->mnCopy->trigger();
            // The clipboard is read back as PNG, as another program would take it.
            const QByteArray png = QGuiApplication::clipboard()->mimeData()->data("image/png");
            // libpng decodes the PNG independently of the program's own reader.
            const TLibpngRgba decoded =
                ReadRgbaWithLibpng(reinterpret_cast<const uint8_t*>(png.constData()), size_t(png.size()));
            QVERIFY2(decoded, file);
            TBitmap colours;
            colours.LoadFromFile(QFile::encodeName(path + ".bmp").toStdString());
            TBitmap opacity;
            opacity.LoadFromFile(QFile::encodeName(path + ".alpha.bmp").toStdString());
            QCOMPARE(decoded.Width, opacity.Width());
            QCOMPARE(decoded.Height, opacity.Height());
            for (int y = 0; y < decoded.Height; ++y) {
                for (int x = 0; x < decoded.Width; ++x) {
                    const uint8_t* p = decoded.At(x, y);
                    // The expected opacity is one byte per pixel in the scan line of the
                    // ".alpha.bmp" reference.
                    QCOMPARE(int(p[3]), int(opacity.ScanLine(y)[x]));
                    // Only the colours of pixels that show are kept for certain.
                    if (p[3] != 0) {
                        QCOMPARE(RGBColor(p[0], p[1], p[2]), colours.Pixel(x, y));
                    }
                }
            }
        }
    }

    void iconsMetafilesAndMissingFilesFailWithTheLoadersMessage() {
        // An explicit length is needed because the bytes contain NULs, and a QByteArray built from
        // a bare char pointer would stop at the first one. "\0\0\1\0\1\0 icon" is 6 + 5 = 11
        // bytes.
        WriteBytes(folder_.filePath("icon.ICO"), QByteArray("\0\0\1\0\1\0 icon", 11));
        WriteBytes(folder_.filePath("drawing.wmf"), "\xD7\xCD\xC6\x9A metafile");
        WriteBytes(folder_.filePath("drawing.Emf"), QByteArray("\1\0\0\0 enhanced metafile", 23));
        WriteBytes(folder_.filePath("garbage.jpg"), "\xFF\xD8\xFF garbage");
        // missing.jpg is never written. ".ICO" and ".Emf" are mixed case. Each name must end in
        // one Stop message naming its path, with the picture and the title left untouched.
        for (const char* name : {"icon.ICO", "drawing.wmf", "drawing.Emf", "garbage.jpg", "missing.jpg"}) {
            TScriptedPrompt prompt;
            auto window = ShowMainWindow(prompt);
            QVERIFY(window);
            window->SetProgramFolders(window->ExeDir(), window->TempDir(), kBundledPlugins);
            // A copy of the picture before the load, to show the failed load replaced nothing.
            const TBitmap before = window->Document().Bmp();
            const QString path = folder_.filePath(name);
            window->LoadImageFile(path);
            QCOMPARE(prompt.Messages.size(), size_t(1));
            QCOMPARE(prompt.Messages[0].Caption, QString("エラー"));
            QCOMPARE(prompt.Messages[0].Text, "画像ファイル " + path + " は開けません。");
            QVERIFY(prompt.Messages[0].Icon == TMessageIcon::Stop);
            QCOMPARE(window->Document().Bmp().Width(), before.Width());
            QCOMPARE(window->Document().Bmp().Pixel(0, 0), before.Pixel(0, 0));
            QCOMPARE(ShownTitle(*window), QString("Tessard"));
        }
    }

    // A plug-in that crashes, ends the process, hangs or hands over broken blocks, opened or pasted
    // from a file, ends that decode with a message naming it (the host program when the failure is
    // the host's own); the edited picture, its history and Modified stay as they were, and the window
    // goes on.
    void hostilePluginsLeaveTheEditedPictureAsItWas() {
        QTemporaryDir plugins;
        // The message names this copy, not the file in kTestPlugins.
        const QString plugin = plugins.filePath("hostile.spi");
        QVERIFY(QFile::copy(kTestPlugins + "/hostile.spi", plugin));
        // The hang is given up quickly here; a user gets the full answer time.
        qputenv("TESSARD_SPI_HOST_ANSWER_MS", "1500");
        const struct {
            const char* name;
            const char* reason;  // %1: the file it names
            bool namesHost;
        } cases[] = {
            {"crash", "%1 が異常終了しました。", false},
            {"abort", "%1 が異常終了しました。", false},
            {"exit", "%1 が異常終了しました。", false},
            {"hang", "%1 が応答しなくなりました。", false},
            {"same_block", "%1 が不正なデータを返しました。", false},
            {"lying_size", "%1 が不正なデータを返しました。", false},
            {"error_after_blocks", nullptr, false},
            {"pixel_file_full",
             "プラグインを動かすプログラム %1 が画像を渡せませんでした（ファイルが大きすぎます）。", true},
        };
        // Every case runs twice, once opened and once pasted from a file, which gives 16 runs in
        // all. Every run uses the same plug-in, and the runs differ only in the file name and
        // contents, which are both the case name.
        for (const auto& c : cases) {
            for (const bool paste : {false, true}) {
                const QString label = QStringLiteral("%1 %2").arg(c.name).arg(paste ? "paste" : "open");
                const QString path = folder_.filePath(QString(c.name) + ".pic");
                WriteBytes(path, c.name);
                TScriptedPrompt prompt;
                auto window = ShowMainWindow(prompt);
                QVERIFY(window);
                window->SetProgramFolders(window->ExeDir(), window->TempDir(), plugins.path());
                // A known picture, marked modified, so that any change the failed decode made to
                // pixels, history or Modified shows.
                Show(*window, TPicture(PatternPicture(20, 10)));
                SetModified(*window, true);
                const TBitmap before = window->Document().Bmp();
                const int64_t historyBefore = window->Document().Picture().HistoryBytes();
                if (paste) {
                    prompt.Files.push_back(path);
                    window->mnPasteFromFile->trigger();
                } else {
                    // The scripted No is queued for a question the open may ask about the modified
                    // picture before loading. Paste does not queue it.
                    prompt.Answers.push_back(TMessageAnswer::No);
                    window->LoadImageFile(path);
                }
                // The last message is taken, since messages may come before the error.
                const TShownMessage& shown = prompt.Messages.back();
                QCOMPARE(shown.Caption, QString("エラー"));
                QString expected = "画像ファイル " + path + " は開けません。";
                // For "hang", the expected text is "画像ファイル <path> は開けません。", a newline, then
                // "<plugin> が応答しなくなりました。". For error_after_blocks it is the first line alone.
                if (c.reason != nullptr) {
                    const QString host = QString::fromStdString(SpiHostProgram(window->ExeDir()));
                    expected += "\n" + QString(c.reason).arg(c.namesHost ? host : plugin);
                }
                QCOMPARE(shown.Text, expected);
                QVERIFY2(window->isVisible(), qPrintable(label));
                QVERIFY2(window->Document().Modified(), qPrintable(label));
                QCOMPARE(LargestDifference(window->Document().Bmp(), before), 0);
                // No step was added to the history nor taken from it.
                QVERIFY2(window->Document().CanUndo(), qPrintable(label));
                QCOMPARE(window->Document().Picture().HistoryBytes(), historyBefore);
                // The note of the long wait offers to stop the decode.
                if (QString(c.name) == "hang") {
                    QCOMPARE(prompt.StopCaptions, std::vector<QString>{"中止"});
                }
            }
        }
        // Cleared so that later tests get the host's full answer time again.
        qunsetenv("TESSARD_SPI_HOST_ANSWER_MS");
        // Even after crashes and hangs, the plug-in must not stay mapped in the test process.
        QVERIFY(!AnyPluginMapped());
    }

    // Stop on the wait note ends the decode at once, without a message.
    void stoppingTheNoteStopsTheDecode() {
        QTemporaryDir plugins;
        QVERIFY(QFile::copy(kTestPlugins + "/hostile.spi", plugins.filePath("hostile.spi")));
        const QString path = folder_.filePath("hang.pic");
        WriteBytes(path, "hang");
        TScriptedPrompt prompt;
        // The scripted prompt presses Stop on the wait note once StopWaitingAfter has passed.
        prompt.StopWaitingAfter = 100;
        auto window = ShowMainWindow(prompt);
        QVERIFY(window);
        window->SetProgramFolders(window->ExeDir(), window->TempDir(), plugins.path());
        Show(*window, TPicture(PatternPicture(20, 10)));
        const TBitmap before = window->Document().Bmp();
        window->LoadImageFile(path);
        QCOMPARE(prompt.Notes.size(), size_t(1));
        QVERIFY(prompt.Messages.empty());
        QCOMPARE(LargestDifference(window->Document().Bmp(), before), 0);
        // The picture was shown without SetModified, so a set flag here would come from the
        // stopped decode.
        QVERIFY(!window->Document().Modified());
    }

    void settingCommandProposesAFileAndKeepsItsFolder() {
        TScriptedPrompt prompt;
        auto window = ShowMainWindow(prompt);
        QVERIFY(window);
        QVERIFY(window->mnSusie->isEnabled());

        window->SetProgramFolders(window->ExeDir(), window->TempDir(), "/opt/spi/");
        // The file the user picks in the scripted dialog. Only its folder is kept.
        prompt.Files.push_back(QString("/home/artist/plugins/ifgif.spi"));
        window->mnSusie->trigger();
        QCOMPARE(prompt.Dialogs.size(), size_t(1));
        // The proposal is Ifjpeg.spi in the folder in force, whatever file was picked before.
        QCOMPARE(prompt.Dialogs[0].FileName, QString("/opt/spi/Ifjpeg.spi"));
        QCOMPARE(prompt.Dialogs[0].Title, QString("Susie Plug-in ファイルを一つ選択してください。"));
        QCOMPARE(prompt.Dialogs[0].Filter, QString("Susie Plug-in|*.spi"));
        QCOMPARE(window->SpiDir(), QString("/home/artist/plugins/"));
        QCOMPARE(prompt.Messages.size(), size_t(1));
        QCOMPARE(prompt.Messages[0].Caption, QString("設定しました"));
        QCOMPARE(prompt.Messages[0].Text, QString("/home/artist/plugins/"));
        QVERIFY(prompt.Messages[0].Buttons == TMessageButtons::Ok);
        QVERIFY(prompt.Messages[0].Icon == TMessageIcon::None);

        // A decode drops the trailing separator; the proposal stays the same file.
        window->LoadImageFile(folder_.filePath("missing.jpg"));
        QCOMPARE(window->SpiDir(), QString("/home/artist/plugins"));
        // This time the dialog is cancelled, so the folder must stay as it is and no confirmation
        // is added.
        prompt.Files.push_back(std::nullopt);
        window->mnSusie->trigger();
        QCOMPARE(prompt.Dialogs.back().FileName, QString("/home/artist/plugins/Ifjpeg.spi"));
        QCOMPARE(window->SpiDir(), QString("/home/artist/plugins"));
        QCOMPARE(prompt.Messages.size(), size_t(2));  // the failed load's, no new one

        // Without a folder the command proposes the plug-ins beside the program.
        window->SetProgramFolders(window->ExeDir(), window->TempDir(), QString());
        prompt.Files.push_back(std::nullopt);
        window->mnSusie->trigger();
        // ExeDir is expected to end in a separator, since "plugins/" is appended to it directly.
        QCOMPARE(prompt.Dialogs.back().FileName, window->ExeDir() + "plugins/Ifjpeg.spi");
        QVERIFY(window->SpiDir().isEmpty());
        // Every queued answer was used, and no dialog came that the script did not expect.
        QCOMPARE(prompt.Unexpected, 0);
    }

private:
    // Lives as long as the test object, so the private settings hold for every slot.
    QTemporaryDir configFolder_;
    // Shared by all slots. Files written by one slot stay for the next, and missing.jpg is never
    // created in it.
    QTemporaryDir folder_;
};

QTEST_MAIN(MainPluginsTest)
#include "main_plugins_test.moc"
