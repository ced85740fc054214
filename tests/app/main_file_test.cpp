// Opening, dropping and saving pictures through the main window.
#include <sys/stat.h>

#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QScreen>
#include <QSpinBox>
#include <QToolButton>
#include <QUrl>

#include "AppTestSupport.h"
#include "BitmapImage.h"
#include "DPanel.h"
#include "EditTestSupport.h"
#include "GraphView.h"
#include "PictureFiles.h"
#include "PictureTestSupport.h"

namespace {

// Writes the bytes over whatever the file held before, for files built by hand. A failed QVERIFY
// returns only from this helper, so the calling test goes on with the failure already recorded.
void WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Reads a file back through TBitmap's own loader. QFile::encodeName turns the path into the local
// 8-bit encoding so that the loader gets it as the file system spells it.
TBitmap ReadBack(const QString& path) {
    TBitmap picture;
    picture.LoadFromFile(QFile::encodeName(path).toStdString());
    return picture;
}

// Qt's own reader, independent of ours.
TBitmap ReadBackWithQt(const QString& path) {
    // When Qt cannot read the file, the picture is returned just as it was constructed, with no
    // conversion.
    TBitmap picture;
    const QImage image(path);
    if (!image.isNull()) {
        QImageToBitmap(image, picture);
    }
    return picture;
}

// Sends the drag-enter event before the drop, the order a real drag delivers them, so a panel that
// decides on entry sees the data before the drop. Both events share the one QMimeData on the
// stack, at a point inside the widget.
void Drop(QWidget* target, const QList<QUrl>& urls) {
    QMimeData data;
    data.setUrls(urls);
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
}

}  // namespace

// Each private slot is one test. The tests share the two pictures written once by initTestCase and
// the two temporary folders, which QTemporaryDir removes when the test object is destroyed.
class MainFileTest : public QObject {
    Q_OBJECT

private slots:
    // Runs once before every test. It sends settings to a private folder so nothing from other
    // runs leaks in. It then writes a 400 x 300 pattern and a 21 x 13 8-bit pattern as BMP files,
    // which later tests open, copy and compare against.
    void initTestCase() {
        UsePrivateConfigFolder(configFolder_);
        picture_ = PatternPicture(400, 300);
        small_ = PatternPicture(21, 13, pf8bit);
        picturePath_ = folder_.filePath("picture.bmp");
        smallPath_ = folder_.filePath("small.bmp");
        picture_.SaveToFile(QFile::encodeName(picturePath_).toStdString());
        small_.SaveToFile(QFile::encodeName(smallPath_).toStdString());
    }

    void openLoadsIntoBmpClearingTheSelection() {
        TScriptedPrompt prompt;
        auto window = ShowMainWindow(prompt);
        QVERIFY(window);
        // Selects a region before opening, so the test can check that the open drops it.
        window->Document().Select(Rect(64, 64, 96, 96));
        // The scripted prompt answers the next file dialog with this path.
        prompt.Files.push_back(picturePath_);
        window->mnOpen->trigger();
        // Triggering the menu item shows exactly one file dialog.
        QCOMPARE(prompt.Dialogs.size(), size_t(1));
        QVERIFY(SamePixels(window->Document().Bmp(), picture_));
        QCOMPARE(DocumentName(*window), picturePath_);
        QCOMPARE(ShownTitle(*window), QString("picture.bmp"));
        QCOMPARE(window->Document().Modified(), false);
        // A selection kept from the old picture would reach past the new one's edges.
        QCOMPARE(window->Document().SelX(), -1);
        QCOMPARE(window->Document().SelY(), -1);
        // With no selection, the origin reads -1,-1 and the size is the whole new picture, 400 x
        // 300.
        QCOMPARE(window->Document().SelWd(), 400);
        QCOMPARE(window->Document().SelHt(), 300);
        QVERIFY(window->Graph->Outlines().empty());
        // The open dialog now starts in the folder of the picture just opened.
        QCOMPARE(window->dlgOpen.InitialDir, folder_.path());
        // At least the narrow picture's 430 pixels, and room for every control of the tool bar.
        QTRY_VERIFY(window->frameGeometry().width() >= 430);
        // The right edge of the last spin box, mapped into window coordinates, must lie inside the
        // window. QTRY_ polls because the resize settles only after events are processed.
        QTRY_VERIFY(window->seSpacingY->mapTo(window.get(), QPoint(window->seSpacingY->width(), 0)).x() <=
                    window->width());
        QTRY_COMPARE(window->centralWidget()->height(), 333);

        // The zoom stays as it was.
        window->mnSmallClick();
        prompt.Files.push_back(smallPath_);
        // The tool button opens the same way the menu item does. The 21 x 13 picture is then shown
        // at 14 x 9 under the kept zoom.
        window->btnOpen->click();
        QCOMPARE(window->Document().ZoomExp(), -0.5f);
        QCOMPARE(window->Graph->size(), QSize(14, 9));
        QCOMPARE(prompt.Unexpected, 0);
    }

    void loaderChoosesTheReaderByExtension() {
        // A 9 x 7 image with a different colour at each pixel, saved by Qt. The PNG case is then
        // checked against Qt's own conversion of the same image.
        QImage pngImage(9, 7, QImage::Format_RGB32);
        for (int y = 0; y < 7; ++y) {
            for (int x = 0; x < 9; ++x) {
                pngImage.setPixel(x, y, qRgb(x * 20, y * 30, 200 - x * y));
            }
        }
        QVERIFY(pngImage.save(folder_.filePath("qt.png")));
        // The same BMP under upper-case, mixed-case, wrong and missing extensions. The extension,
        // not the contents, picks the reader, so the copy named .jpg is not opened.
        QFile::copy(smallPath_, folder_.filePath("upper.BMP"));
        QFile::copy(smallPath_, folder_.filePath("mixed.Bmp"));
        QFile::copy(smallPath_, folder_.filePath("bitmap.jpg"));
        QFile::copy(smallPath_, folder_.filePath("noextension"));
        // Files whose first bytes look like a BMP or PNG but whose data is broken.
        WriteBytes(folder_.filePath("garbage.bmp"), "BM this is no bitmap at all");
        WriteBytes(folder_.filePath("garbage.png"), "\x89PNG\r\n\x1a\n broken");
        // A well-formed BMP of 0 x 0 pixels.
        WriteBytes(folder_.filePath("empty.bmp"),
                   QByteArray("BM\x36\0\0\0\0\0\0\0\x36\0\0\0\x28\0\0\0\0\0\0\0\0\0\0\0\x01\0\x18\0", 30) +
                       QByteArray(24, '\0'));
        // The pixels expected from qt.png, converted by Qt independently of the loader under test.
        TBitmap fromQt;
        QImageToBitmap(pngImage, fromQt);

        struct Case {
            const char* file;
            const TBitmap* expected;  // nullptr: cannot be opened
            // The default suffix of the error's first line. Only the empty BMP case gives a
            // different one.
            const char* message = " は開けません。";
        };
        const Case cases[] = {
            {"upper.BMP", &small_},
            {"mixed.Bmp", &small_},
            {"qt.png", &fromQt},
            // Other extensions go to the plug-ins, and none is installed.
            {"bitmap.jpg", nullptr},
            {"noextension", nullptr},
            {"garbage.bmp", nullptr},
            {"garbage.png", nullptr},
            {"missing.bmp", nullptr},
            {"empty.bmp", nullptr, " には絵がありません。"},
        };
        // Each case gets a fresh window marked modified, and the scripted No answers the question
        // whether to save first. A load therefore shows one message when it succeeds, and two when
        // it fails (the question, then the error).
        for (const Case& c : cases) {
            TScriptedPrompt prompt;
            auto window = ShowMainWindow(prompt);
            QVERIFY(window);
            const QString path = folder_.filePath(c.file);
            SetModified(*window, true);
            prompt.Answers.push_back(TMessageAnswer::No);
            // Calls the loader directly, so no file dialog is involved.
            window->LoadImageFile(path);
            QVERIFY2(prompt.Messages.size() == size_t(c.expected ? 1 : 2), c.file);
            if (c.expected) {
                QVERIFY2(SamePixels(window->Document().Bmp(), *c.expected), c.file);
                QCOMPARE(DocumentName(*window), path);
                QCOMPARE(window->Document().Modified(), false);
                continue;
            }
            // The error is the last message, after the save question.
            const TShownMessage& message = prompt.Messages.back();
            QCOMPARE(message.Caption, QString("エラー"));
            // The codecs' readers give their reason on a line of its own; the plug-ins give none, and a
            // file read whole that holds no picture needs none.
            const bool reasoned = QString(c.message) == " は開けません。" &&
                                  (QString(c.file).endsWith(".bmp") || QString(c.file).endsWith(".png"));
            // The first line is a fixed prefix, the full path and the case's suffix.
            QCOMPARE(message.Text.section('\n', 0, 0), "画像ファイル " + path + c.message);
            // Text after the first line break is present exactly when a reason is expected.
            QCOMPARE(message.Text.section('\n', 1).isEmpty(), !reasoned);
            QVERIFY(message.Icon == TMessageIcon::Stop);
            // A failed load keeps the window's own picture (420 wide, white at 5,5), its lack of a
            // name, the asterisk in the title and the modified flag.
            QCOMPARE(window->Document().Bmp().Width(), 420);
            QCOMPARE(window->Document().Bmp().Pixel(5, 5), clWhite);
            QVERIFY(DocumentName(*window).isEmpty());
            QCOMPARE(ShownTitle(*window), QString("Tessard*"));
            QCOMPARE(window->Document().Modified(), true);
        }
    }

    void loadingAsksToSaveAModifiedPicture() {
        struct Case {
            const char* name;
            TMessageAnswer answer;
            std::optional<QString> saveAs;  // the save dialog's answer, when it is shown
            bool loads;
            bool saved;
        };
        const QString savedPath = folder_.filePath("saved-first.bmp");
        // Cancel stops the load. No loads and drops the changes. Yes with the save dialog
        // cancelled stops the load. Yes with a name saves first and then loads.
        const Case cases[] = {
            {"cancel loads nothing", TMessageAnswer::Cancel, std::nullopt, false, false},
            {"no loads without saving", TMessageAnswer::No, std::nullopt, true, false},
            {"yes, save dialog cancelled, loads nothing", TMessageAnswer::Yes, QString(), false, false},
            {"yes saves, then loads", TMessageAnswer::Yes, savedPath, true, true},
        };
        for (const Case& c : cases) {
            // Removed before each case, so that the existence check below reflects only that case.
            QFile::remove(savedPath);
            TScriptedPrompt prompt;
            auto window = ShowMainWindow(prompt);
            QVERIFY(window);
            // Pasting a black 5 x 5 square marks the document modified and makes its pixels differ
            // from the small picture.
            PasteInto(*window, Rect(0, 0, 5, 5), SolidPicture(clBlack));
            const TBitmap unsaved(window->Document().Bmp());
            prompt.Answers.push_back(c.answer);
            // An empty QString in the table stands for a cancelled save dialog and is queued as
            // nullopt. Cases without saveAs queue nothing, because no save dialog should appear.
            if (c.saveAs) {
                prompt.Files.push_back(c.saveAs->isEmpty() ? std::nullopt : c.saveAs);
            }
            window->LoadImageFile(smallPath_);
            // The document holds either the loaded picture or, untouched, the unsaved one.
            QVERIFY2(SamePixels(window->Document().Bmp(), c.loads ? small_ : unsaved), c.name);
            // The modified flag stays set only when the load is abandoned.
            QCOMPARE(window->Document().Modified(), !c.loads);
            QCOMPARE(QFile::exists(savedPath), c.saved);
            if (c.saved) {
                // The file saved first holds the unsaved pixels, not the ones loaded afterwards.
                QVERIFY(SamePixels(ReadBack(savedPath), unsaved));
            }
            QCOMPARE(prompt.Unexpected, 0);
        }
    }

    void saveAsProposesANameAndWritesBmpOrPng() {
        TScriptedPrompt prompt;
        auto window = ShowMainWindow(prompt);
        QVERIFY(window);
        // An empty name leaves the opened 31 x 17 pattern untitled, so Save has to ask for a name.
        window->Document().Open(TPicture(PatternPicture(31, 17)), std::string());
        SetModified(*window, true);

        // Untitled: "無題.bmp" is proposed; cancelling keeps everything as it was.
        prompt.Files.push_back(std::nullopt);
        // mnSaveClick returns false when nothing is written.
        QVERIFY(!window->mnSaveClick());
        QCOMPARE(prompt.Dialogs.back().FileName, QString("無題.bmp"));
        QCOMPARE(prompt.Dialogs.back().Kind, TFileDialog::TKind::Save);
        QCOMPARE(window->Document().Modified(), true);
        QVERIFY(DocumentName(*window).isEmpty());

        // A name that is neither .bmp nor .png brings the dialog back with the name ending in .bmp.
        const QString gif = folder_.filePath("picture-out.gif");
        const QString bmp = folder_.filePath("picture-out.bmp");
        // Two answers are queued: the .gif name is refused and the dialog reopens, and the .bmp
        // name is then taken.
        prompt.Files.push_back(gif);
        prompt.Files.push_back(bmp);
        window->mnSaveAs->trigger();
        // The reopened dialog offered the refused name with its ending changed to .bmp.
        QCOMPARE(prompt.Dialogs.back().FileName, bmp);
        // Nothing was written under the refused name.
        QVERIFY(!QFile::exists(gif));
        QVERIFY(SamePixels(ReadBack(bmp), window->Document().Bmp()));
        QCOMPARE(DocumentName(*window), bmp);
        QCOMPARE(ShownTitle(*window), QString("picture-out.bmp"));
        QCOMPARE(window->Document().Modified(), false);

        // Save writes to the picture's own name without asking.
        PasteInto(*window, Rect(0, 0, 3, 3), SolidPicture(clBlack));
        window->mnSave->trigger();
        // Still three dialogs (the cancelled one and the two for Save as), so Save on a named
        // picture showed none.
        QCOMPARE(prompt.Dialogs.size(), size_t(3));
        QVERIFY(SamePixels(ReadBack(bmp), window->Document().Bmp()));
        QCOMPARE(window->Document().Modified(), false);

        // Save as proposes the name it showed last; a .png name writes PNG.
        const QString png = folder_.filePath("picture-out.png");
        prompt.Files.push_back(png);
        QVERIFY(window->mnSaveAsClick());
        // The dialog proposes the .bmp name it showed last, and the .png answer decides the
        // format.
        QCOMPARE(prompt.Dialogs.back().FileName, bmp);
        // Read back with Qt's reader, so the PNG writer is not checked against its own reader.
        QVERIFY(SamePixels(ReadBackWithQt(png), window->Document().Bmp()));
        QCOMPARE(ShownTitle(*window), QString("picture-out.png"));

        // Save as starts in the picture's folder, with the name it showed last.
        const QString elsewhere = folder_.filePath("elsewhere");
        QVERIFY(QDir().mkpath(elsewhere));
        QVERIFY(QFile::copy(smallPath_, elsewhere + "/other.bmp"));
        // Loading from another folder moves the dialog's starting folder there. The proposed file
        // name keeps the name part of the last proposal, joined to the new folder.
        window->LoadImageFile(elsewhere + "/other.bmp");
        prompt.Files.push_back(std::nullopt);
        QVERIFY(!window->mnSaveAsClick());
        QCOMPARE(prompt.Dialogs.back().InitialDir, elsewhere);
        QCOMPARE(prompt.Dialogs.back().FileName, elsewhere + "/picture-out.png");

        // A picture named other than .bmp or .png is proposed under the same name ending in .bmp.
        NameDocument(*window, "/somewhere/photo.jpg");
        prompt.Files.push_back(std::nullopt);
        // Save on a picture named .jpg shows the dialog instead of writing in that format.
        QVERIFY(!window->mnSaveClick());
        QCOMPARE(prompt.Dialogs.back().FileName, QString("/somewhere/photo.bmp"));
        QCOMPARE(prompt.Unexpected, 0);
    }

    // Save as offers BMP and PNG, shows the filter of the proposed name's kind, and gives a name
    // without extension the chosen filter's.
    void saveAsFiltersSetTheExtension() {
        TScriptedPrompt prompt;
        auto window = ShowMainWindow(prompt);
        QVERIFY(window);
        // A picture with alpha, to check that each format keeps it.
        window->Document().Open(AlphaPicture(9, 5), std::string());
        // The name typed, the filter index picked in the dialog, and the file name that must
        // result.
        struct Case {
            const char* chosen;
            int filter;
            const char* written;
        };
        const Case cases[] = {
            {"bare-png", 1, "bare-png.png"},
            {"bare-bmp", 0, "bare-bmp.bmp"},
            // A name with its own kind keeps it whatever the filter.
            {"named.png", 0, "named.png"},
        };
        // The cases run in order on one window, so each proposal is the name left by the case
        // before. The first proposal is untitled, then bare-png.png, then bare-bmp.bmp.
        for (const Case& c : cases) {
            // Read before saving, because the dialog's initial filter follows the proposed name.
            const QString proposed = DocumentName(*window);
            prompt.Files.push_back(folder_.filePath(c.chosen));
            prompt.Filters.push_back(c.filter);
            QVERIFY(window->mnSaveAsClick());
            const TFileDialog& shown = prompt.Dialogs.back();
            // Pairs of description and pattern, separated by bars, in the order BMP then PNG.
            QCOMPARE(shown.Filter, QString("ビットマップ (*.bmp)|*.bmp|PNG 画像 (*.png)|*.png"));
            // Index 1 when the proposal ends in .png, otherwise 0, which includes the untitled
            // first proposal.
            QCOMPARE(shown.FilterIndex, proposed.endsWith(".png") ? 1 : 0);
            QCOMPARE(DocumentName(*window), folder_.filePath(c.written));
            // The alpha is written with the pixels in both formats.
            const TPicture back =
                QString(c.written).endsWith(".png")
                    ? ReadPngPicture(QFile::encodeName(DocumentName(*window)).toStdString())
                    : ReadBmpPicture(QFile::encodeName(DocumentName(*window)).toStdString());
            // Each file is read back through the reader of its own format.
            QVERIFY2(back.HasAlpha(), c.written);
        }
        QCOMPARE(prompt.Unexpected, 0);
    }

    // A save cut off in the middle left the old contents of a file with two names beside it: opening
    // the file offers them back, saving over it asks before they go.
    void theOldContentsOfASaveCutOffAreOfferedBack() {
        const QString path = folder_.filePath("linked.bmp");
        // Starts from a fresh, whole copy of the small BMP.
        QFile::remove(path);
        QVERIFY(QFile::copy(smallPath_, path));
        // The locally encoded path, needed by stat below.
        const std::string local = QFile::encodeName(path).toStdString();
        // What a cut-off save leaves: the file half written, its old contents beside it.
        QFile original(path);
        QVERIFY(original.open(QIODevice::ReadOnly));
        const QByteArray oldBytes = original.readAll();
        original.close();
        // The leftover copy is named after the file's inode number and sits in the same folder.
        struct stat status {};
        QCOMPARE(stat(local.c_str(), &status), 0);
        const QString kept = folder_.filePath(QStringLiteral(".tsd-old-%1").arg(status.st_ino));
        WriteBytes(kept, oldBytes);
        // Cuts the file to half its bytes, while the whole contents sit in the leftover.
        WriteBytes(path, oldBytes.left(oldBytes.size() / 2));

        TScriptedPrompt prompt;
        auto window = ShowMainWindow(prompt);
        QVERIFY(window);
        // Yes accepts the offer of the old contents.
        prompt.Answers.push_back(TMessageAnswer::Yes);
        window->LoadImageFile(path);
        QCOMPARE(prompt.Messages.size(), size_t(1));
        // The single message names the leftover file.
        QVERIFY2(prompt.Messages[0].Text.contains(kept), qPrintable(prompt.Messages[0].Text));
        // The document holds the restored whole contents, not the half-written file.
        QVERIFY(SamePixels(window->Document().Bmp(), small_));
        // Taking the old contents back removes the leftover.
        QVERIFY(!QFile::exists(kept));

        // Saving over it again with a copy left: "No" keeps both as they are.
        WriteBytes(kept, oldBytes);
        WriteBytes(path, oldBytes.left(oldBytes.size() / 2));
        prompt.Answers.push_back(TMessageAnswer::No);
        // No: nothing is saved, and the leftover is still there.
        QVERIFY(!window->mnSaveClick());
        QCOMPARE(prompt.Messages.size(), size_t(2));
        QVERIFY(QFile::exists(kept));
        prompt.Answers.push_back(TMessageAnswer::Yes);
        // Yes saves over the file and removes the leftover. The file then holds the document's
        // pixels, which are still the small picture.
        QVERIFY(window->mnSaveClick());
        QVERIFY(!QFile::exists(kept));
        QVERIFY(SamePixels(ReadBack(path), small_));
        QCOMPARE(prompt.Unexpected, 0);
    }

    // Saving over a PNG asks once what the picture cannot keep of it.
    void savingOverAPngAsksOnceWhatItWouldLose() {
        const QString path = folder_.filePath("texts.png");
        QFile::remove(path);
        // A PNG from the test data that carries information the picture cannot keep.
        QVERIFY(QFile::copy(TESSARD_TEST_DATA_DIR "/pngsuite/ct1n0g04.png", path));
        // Makes the copy writable by its owner, whatever mode the source had, so that the save can
        // succeed.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        QFile original(path);
        QVERIFY(original.open(QIODevice::ReadOnly));
        // The original bytes, kept to prove that answering No writes nothing.
        const QByteArray bytes = original.readAll();
        original.close();

        TScriptedPrompt prompt;
        auto window = ShowMainWindow(prompt);
        QVERIFY(window);
        window->LoadImageFile(path);
        QCOMPARE(DocumentName(*window), path);
        prompt.Answers.push_back(TMessageAnswer::No);
        // The save is refused after the one question.
        QVERIFY(!window->mnSaveClick());
        QCOMPARE(prompt.Messages.size(), size_t(1));
        QCOMPARE(prompt.Messages[0].Text,
                 QString("この画像を保存すると失われる情報があります: テキスト。保存しますか？"));
        QFile unchanged(path);
        QVERIFY(unchanged.open(QIODevice::ReadOnly));
        QCOMPARE(unchanged.readAll(), bytes);
        unchanged.close();

        prompt.Answers.push_back(TMessageAnswer::Yes);
        // After Yes, a second Save right away asks nothing more: the message count stays at two.
        QVERIFY(window->mnSaveClick());
        QVERIFY(window->mnSaveClick());
        QCOMPARE(prompt.Messages.size(), size_t(2));
        // The file as saved keeps nothing a save loses: it is written again without a question, its time
        // of writing simply renewed.
        window->LoadImageFile(path);
        QVERIFY(window->mnSaveClick());
        QCOMPARE(prompt.Messages.size(), size_t(2));
        QCOMPARE(prompt.Unexpected, 0);
    }

    void failedSaveIsReportedAndKeepsTheModifiedFlag() {
        // A folder carries each picture name, so both the BMP writer and the PNG writer fail on
        // it.
        for (const char* name : {"a-folder.bmp", "a-folder.png"}) {
            const QString path = folder_.filePath(name);
            QVERIFY(QDir().mkpath(path));
            TScriptedPrompt prompt;
            auto window = ShowMainWindow(prompt);
            QVERIFY(window);
            // Names the document as if it had been saved at the folder's path.
            window->Document().Saved(path.toStdString());
            SetModified(*window, true);
            // The failed save returns false and shows one message.
            QVERIFY(!window->mnSaveClick());
            QCOMPARE(prompt.Messages.size(), size_t(1));
            // The caption is the application's name, unlike the caption used for load errors.
            QCOMPARE(prompt.Messages[0].Caption, QString("Tessard"));
            QVERIFY2(prompt.Messages[0].Text.contains(path), qPrintable(prompt.Messages[0].Text));
            QVERIFY(prompt.Messages[0].Icon == TMessageIcon::Stop);
            QCOMPARE(window->Document().Modified(), true);
            // The folder itself is left in place.
            QVERIFY(QFileInfo(path).isDir());
            // No temporary file starting with .tsd is left behind. QDir::Hidden is needed because
            // the leading dot hides such names.
            QCOMPARE(QDir(folder_.path()).entryList({".tsd*"}, QDir::Files | QDir::Hidden), QStringList());
        }
    }

    void droppingFilesOpensTheFirstByItsFullPath() {
        // A path far longer than 254 characters.
        QString deep = folder_.path();
        // Six folders, each named by 50 copies of one letter, d through i.
        for (int i = 0; i < 6; ++i) {
            deep += "/" + QString(50, QChar(u'd' + i));
        }
        QVERIFY(QDir().mkpath(deep));
        const QString first = deep + "/first.bmp";
        // The path to the first file runs past 300 characters.
        QVERIFY(first.size() > 300);
        QVERIFY(QFile::copy(smallPath_, first));

        TScriptedPrompt prompt;
        auto window = ShowMainWindow(prompt);
        QVERIFY(window);
        // The panel accepts drops at all.
        QVERIFY(window->DPanel->GetDragDropAccept());
        QStringList received;
        // Keeps the window's own handler. The wrapper records what arrives and then passes it on,
        // so the window still opens the file.
        const TDropPanel::TDropFilesEvent open = window->DPanel->OnDropFiles;
        window->DPanel->OnDropFiles = [&](TDropPanel& sender, int count, const QStringList& files) {
            // The web URL is left out of both the count and the list, which leaves three local
            // files.
            QCOMPARE(count, 3);
            received = files;
            open(sender, count, files);
        };
        Drop(window->DPanel, {QUrl::fromLocalFile(first), QUrl("https://example.org/x.bmp"),
                              QUrl::fromLocalFile(picturePath_), QUrl::fromLocalFile(smallPath_)});
        // The local files arrive in their dropped order, as full paths.
        QCOMPARE(received, QStringList({first, picturePath_, smallPath_}));
        // Only the first file is opened, under its full long path.
        QCOMPARE(DocumentName(*window), first);
        QVERIFY(SamePixels(window->Document().Bmp(), small_));
        // The other two files produce no message.
        QCOMPARE(prompt.Messages.size(), size_t(0));

        // A drop carrying no local file is refused.
        received.clear();
        // The drop carries only a web URL.
        Drop(window->DPanel, {QUrl("https://example.org/x.bmp")});
        // The handler is never called for it.
        QVERIFY(received.isEmpty());
    }

    void commandLineOpensOnlyTheFirstArgument() {
        TScriptedPrompt prompt;
        // Of the two arguments, only the first is opened.
        auto window = ShowMainWindow(prompt, {smallPath_, picturePath_});
        QVERIFY(window);
        QCOMPARE(DocumentName(*window), smallPath_);
        QVERIFY(SamePixels(window->Document().Bmp(), small_));
        QCOMPARE(window->Document().Modified(), false);

        TScriptedPrompt failing;
        // A single argument naming a file that does not exist.
        auto empty = ShowMainWindow(failing, {folder_.filePath("missing.bmp")});
        QVERIFY(empty);
        QCOMPARE(failing.Messages.size(), size_t(1));
        QCOMPARE(failing.Messages[0].Caption, QString("エラー"));
        // The error is shown over the window that is already on screen.
        QVERIFY(failing.Messages[0].OverShownWindow);
        QVERIFY(empty->Document().Bmp().Empty());
        // The title has no asterisk, so the document is unmodified after the failed load.
        QCOMPARE(ShownTitle(*empty), QString("Tessard"));
    }

    void aPictureAsLargeAsTheScreenMaximisesTheWindow() {
        TScriptedPrompt prompt;
        auto window = ShowMainWindow(prompt);
        QVERIFY(window);
        const QSize screen = window->screen()->size();
        const QString large = folder_.filePath("screen-wide.bmp");
        // An 8-bit picture exactly as wide as the screen and 10 pixels high.
        TBitmap(screen.width(), 10, pf8bit).SaveToFile(QFile::encodeName(large).toStdString());
        window->LoadImageFile(large);
        QVERIFY(window->windowState() & Qt::WindowMaximized);
        // Loading a small picture while maximised leaves the window maximised and unfitted.
        window->LoadImageFile(smallPath_);
        QVERIFY(window->windowState() & Qt::WindowMaximized);
        // The small picture is shown at its own 21 x 13 size, with no fitting of the window to it.
        QCOMPARE(window->Graph->size(), QSize(21, 13));
    }

private:
    // Private settings folder for this run.
    QTemporaryDir configFolder_;
    // Folder that holds every file the tests write.
    QTemporaryDir folder_;
    // Pixels the large BMP was written from, the reference when it is read back.
    TBitmap picture_;
    // Pixels of the small 8-bit BMP, the reference for most loads.
    TBitmap small_;
    QString picturePath_;
    QString smallPath_;
};

// Creates the application and runs the private slots in their declared order.
QTEST_MAIN(MainFileTest)
#include "main_file_test.moc"
