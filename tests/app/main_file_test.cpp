// Opening, dropping and saving pictures through the main window.
#include <sys/stat.h>

#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QScreen>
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

void WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

TBitmap ReadBack(const QString& path) {
    TBitmap picture;
    picture.LoadFromFile(QFile::encodeName(path).toStdString());
    return picture;
}

// Qt's own reader, independent of ours.
TBitmap ReadBackWithQt(const QString& path) {
    TBitmap picture;
    const QImage image(path);
    if (!image.isNull()) {
        QImageToBitmap(image, picture);
    }
    return picture;
}

void Drop(QWidget* target, const QList<QUrl>& urls) {
    QMimeData data;
    data.setUrls(urls);
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
}

}  // namespace

class MainFileTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        UsePrivateConfigFolder(configFolder_);
        picture_ = PatternPicture(400, 300);
        small_ = PatternPicture(21, 13, pf8bit);
        picturePath_ = folder_.filePath("picture.bmp");
        smallPath_ = folder_.filePath("small.bmp");
        picture_.SaveToFile(QFile::encodeName(picturePath_).toStdString());
        small_.SaveToFile(QFile::encodeName(smallPath_).toStdString());
    }

    void openLoadsIntoBmpKeepingTheSelectionsPlace() {
        TScriptedPrompt prompt;
        auto window = ShowMainWindow(prompt);
        QVERIFY(window);
        window->SelX = window->SelY = 64;
        window->UpdateView(true);
        prompt.Files.push_back(picturePath_);
        window->mnOpen->trigger();
        QCOMPARE(prompt.Dialogs.size(), size_t(1));
        QVERIFY(SamePixels(window->Bmp, picture_));
        QCOMPARE(window->FileName, picturePath_);
        QCOMPARE(window->windowTitle(), QString("picture.bmp"));
        QCOMPARE(window->Modified, false);
        QCOMPARE(window->SelX, 64);
        QCOMPARE(window->SelY, 64);
        QCOMPARE(window->SelWd, 400);
        QCOMPARE(window->SelHt, 300);
        QCOMPARE(window->Graph->Outlines(), (std::vector<TOutline>{{64, 64, 400, 300}}));
        QCOMPARE(window->dlgOpen.InitialDir, folder_.path());
        QTRY_COMPARE(window->frameGeometry().width(), 430);
        QTRY_COMPARE(window->centralWidget()->height(), 333);

        // The zoom stays as it was.
        window->mnSmallClick();
        prompt.Files.push_back(smallPath_);
        window->btnOpen->click();
        QCOMPARE(window->ZoomExp, -0.5f);
        QCOMPARE(window->Graph->size(), QSize(14, 9));
        QCOMPARE(prompt.Unexpected, 0);
    }

    void loaderChoosesTheReaderByExtension() {
        QImage pngImage(9, 7, QImage::Format_RGB32);
        for (int y = 0; y < 7; ++y) {
            for (int x = 0; x < 9; ++x) {
                pngImage.setPixel(x, y, qRgb(x * 20, y * 30, 200 - x * y));
            }
        }
        QVERIFY(pngImage.save(folder_.filePath("qt.png")));
        QFile::copy(smallPath_, folder_.filePath("upper.BMP"));
        QFile::copy(smallPath_, folder_.filePath("mixed.Bmp"));
        QFile::copy(smallPath_, folder_.filePath("bitmap.jpg"));
        QFile::copy(smallPath_, folder_.filePath("noextension"));
        WriteBytes(folder_.filePath("garbage.bmp"), "BM this is no bitmap at all");
        WriteBytes(folder_.filePath("garbage.png"), "\x89PNG\r\n\x1a\n broken");
        // A well-formed BMP of 0 x 0 pixels.
        WriteBytes(folder_.filePath("empty.bmp"),
                   QByteArray("BM\x36\0\0\0\0\0\0\0\x36\0\0\0\x28\0\0\0\0\0\0\0\0\0\0\0\x01\0\x18\0", 30) +
                       QByteArray(24, '\0'));
        TBitmap fromQt;
        QImageToBitmap(pngImage, fromQt);

        struct Case {
            const char* file;
            const TBitmap* expected;  // nullptr: cannot be opened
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
        for (const Case& c : cases) {
            TScriptedPrompt prompt;
            auto window = ShowMainWindow(prompt);
            QVERIFY(window);
            const QString path = folder_.filePath(c.file);
            window->Modified = true;
            prompt.Answers.push_back(TMessageAnswer::No);
            window->LoadImageFile(path, window->Picture);
            QVERIFY2(prompt.Messages.size() == size_t(c.expected ? 1 : 2), c.file);
            if (c.expected) {
                QVERIFY2(SamePixels(window->Bmp, *c.expected), c.file);
                QCOMPARE(window->FileName, path);
                QCOMPARE(window->Modified, false);
                continue;
            }
            const TShownMessage& message = prompt.Messages.back();
            QCOMPARE(message.Caption, QString("エラー"));
            QCOMPARE(message.Text, "画像ファイル " + path + c.message);
            QVERIFY(message.Icon == TMessageIcon::Stop);
            QCOMPARE(window->Bmp.Width(), 420);
            QCOMPARE(window->Bmp.Pixel(5, 5), clWhite);
            QVERIFY(window->FileName.isEmpty());
            QCOMPARE(window->windowTitle(), QString("Tessard"));
            QCOMPARE(window->Modified, true);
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
        const Case cases[] = {
            {"cancel loads nothing", TMessageAnswer::Cancel, std::nullopt, false, false},
            {"no loads without saving", TMessageAnswer::No, std::nullopt, true, false},
            {"yes, save dialog cancelled, loads nothing", TMessageAnswer::Yes, QString(), false, false},
            {"yes saves, then loads", TMessageAnswer::Yes, savedPath, true, true},
        };
        for (const Case& c : cases) {
            QFile::remove(savedPath);
            TScriptedPrompt prompt;
            auto window = ShowMainWindow(prompt);
            QVERIFY(window);
            window->Picture.StretchDraw(Rect(0, 0, 5, 5), SolidPicture(clBlack));
            const TBitmap unsaved(window->Bmp);
            window->Modified = true;
            prompt.Answers.push_back(c.answer);
            if (c.saveAs) {
                prompt.Files.push_back(c.saveAs->isEmpty() ? std::nullopt : c.saveAs);
            }
            window->LoadImageFile(smallPath_, window->Picture);
            QVERIFY2(SamePixels(window->Bmp, c.loads ? small_ : unsaved), c.name);
            QCOMPARE(window->Modified, !c.loads);
            QCOMPARE(QFile::exists(savedPath), c.saved);
            if (c.saved) {
                QVERIFY(SamePixels(ReadBack(savedPath), unsaved));
            }
            QCOMPARE(prompt.Unexpected, 0);
        }
    }

    void saveAsProposesANameAndWritesBmpOrPng() {
        TScriptedPrompt prompt;
        auto window = ShowMainWindow(prompt);
        QVERIFY(window);
        window->Picture.Open(TPicture(PatternPicture(31, 17)));
        window->Modified = true;

        // Untitled: "無題.bmp" is proposed; cancelling keeps everything as it was.
        prompt.Files.push_back(std::nullopt);
        QVERIFY(!window->mnSaveClick());
        QCOMPARE(prompt.Dialogs.back().FileName, QString("無題.bmp"));
        QCOMPARE(prompt.Dialogs.back().Kind, TFileDialog::TKind::Save);
        QCOMPARE(window->Modified, true);
        QVERIFY(window->FileName.isEmpty());

        // A name that is neither .bmp nor .png brings the dialog back with the name ending in .bmp.
        const QString gif = folder_.filePath("picture-out.gif");
        const QString bmp = folder_.filePath("picture-out.bmp");
        prompt.Files.push_back(gif);
        prompt.Files.push_back(bmp);
        window->mnSaveAs->trigger();
        QCOMPARE(prompt.Dialogs.back().FileName, bmp);
        QVERIFY(!QFile::exists(gif));
        QVERIFY(SamePixels(ReadBack(bmp), window->Bmp));
        QCOMPARE(window->FileName, bmp);
        QCOMPARE(window->windowTitle(), QString("picture-out.bmp"));
        QCOMPARE(window->Modified, false);

        // Save writes to the picture's own name without asking.
        window->Picture.StretchDraw(Rect(0, 0, 3, 3), SolidPicture(clBlack));
        window->Modified = true;
        window->mnSave->trigger();
        QCOMPARE(prompt.Dialogs.size(), size_t(3));
        QVERIFY(SamePixels(ReadBack(bmp), window->Bmp));
        QCOMPARE(window->Modified, false);

        // Save as proposes the name it showed last; a .png name writes PNG.
        const QString png = folder_.filePath("picture-out.png");
        prompt.Files.push_back(png);
        QVERIFY(window->mnSaveAsClick());
        QCOMPARE(prompt.Dialogs.back().FileName, bmp);
        QVERIFY(SamePixels(ReadBackWithQt(png), window->Bmp));
        QCOMPARE(window->windowTitle(), QString("picture-out.png"));

        // Save as starts in the picture's folder, with the name it showed last.
        const QString elsewhere = folder_.filePath("elsewhere");
        QVERIFY(QDir().mkpath(elsewhere));
        QVERIFY(QFile::copy(smallPath_, elsewhere + "/other.bmp"));
        window->LoadImageFile(elsewhere + "/other.bmp", window->Picture);
        prompt.Files.push_back(std::nullopt);
        QVERIFY(!window->mnSaveAsClick());
        QCOMPARE(prompt.Dialogs.back().InitialDir, elsewhere);
        QCOMPARE(prompt.Dialogs.back().FileName, elsewhere + "/picture-out.png");

        // A picture named other than .bmp or .png is proposed under the same name ending in .bmp.
        window->FileName = "/somewhere/photo.jpg";
        prompt.Files.push_back(std::nullopt);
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
        window->Picture.Open(AlphaPicture(9, 5));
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
        for (const Case& c : cases) {
            const QString proposed = window->FileName;
            prompt.Files.push_back(folder_.filePath(c.chosen));
            prompt.Filters.push_back(c.filter);
            QVERIFY(window->mnSaveAsClick());
            const TFileDialog& shown = prompt.Dialogs.back();
            QCOMPARE(shown.Filter, QString("ビットマップ (*.bmp)|*.bmp|PNG 画像 (*.png)|*.png"));
            QCOMPARE(shown.FilterIndex, proposed.endsWith(".png") ? 1 : 0);
            QCOMPARE(window->FileName, folder_.filePath(c.written));
            // The alpha is written with the pixels in both formats.
            const TPicture back = QString(c.written).endsWith(".png")
                                      ? ReadPngPicture(QFile::encodeName(window->FileName).toStdString())
                                      : ReadBmpPicture(QFile::encodeName(window->FileName).toStdString());
            QVERIFY2(back.HasAlpha(), c.written);
        }
        QCOMPARE(prompt.Unexpected, 0);
    }

    // A save cut off in the middle left the old contents of a file with two names beside it: opening
    // the file offers them back, saving over it asks before they go.
    void theOldContentsOfASaveCutOffAreOfferedBack() {
        const QString path = folder_.filePath("linked.bmp");
        QFile::remove(path);
        QVERIFY(QFile::copy(smallPath_, path));
        const std::string local = QFile::encodeName(path).toStdString();
        // What a cut-off save leaves: the file half written, its old contents beside it.
        QFile original(path);
        QVERIFY(original.open(QIODevice::ReadOnly));
        const QByteArray oldBytes = original.readAll();
        original.close();
        struct stat status {};
        QCOMPARE(stat(local.c_str(), &status), 0);
        const QString kept = folder_.filePath(QStringLiteral(".tsd-old-%1").arg(status.st_ino));
        WriteBytes(kept, oldBytes);
        WriteBytes(path, oldBytes.left(oldBytes.size() / 2));

        TScriptedPrompt prompt;
        auto window = ShowMainWindow(prompt);
        QVERIFY(window);
        prompt.Answers.push_back(TMessageAnswer::Yes);
        window->LoadImageFile(path, window->Picture);
        QCOMPARE(prompt.Messages.size(), size_t(1));
        QVERIFY2(prompt.Messages[0].Text.contains(kept), qPrintable(prompt.Messages[0].Text));
        QVERIFY(SamePixels(window->Bmp, small_));
        QVERIFY(!QFile::exists(kept));

        // Saving over it again with a copy left: "No" keeps both as they are.
        WriteBytes(kept, oldBytes);
        WriteBytes(path, oldBytes.left(oldBytes.size() / 2));
        prompt.Answers.push_back(TMessageAnswer::No);
        QVERIFY(!window->mnSaveClick());
        QCOMPARE(prompt.Messages.size(), size_t(2));
        QVERIFY(QFile::exists(kept));
        prompt.Answers.push_back(TMessageAnswer::Yes);
        QVERIFY(window->mnSaveClick());
        QVERIFY(!QFile::exists(kept));
        QVERIFY(SamePixels(ReadBack(path), small_));
        QCOMPARE(prompt.Unexpected, 0);
    }

    // Saving over a PNG asks once what the picture cannot keep of it.
    void savingOverAPngAsksOnceWhatItWouldLose() {
        const QString path = folder_.filePath("texts.png");
        QFile::remove(path);
        QVERIFY(QFile::copy(TESSARD_TEST_DATA_DIR "/pngsuite/ct1n0g04.png", path));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        QFile original(path);
        QVERIFY(original.open(QIODevice::ReadOnly));
        const QByteArray bytes = original.readAll();
        original.close();

        TScriptedPrompt prompt;
        auto window = ShowMainWindow(prompt);
        QVERIFY(window);
        window->LoadImageFile(path, window->Picture);
        QCOMPARE(window->FileName, path);
        prompt.Answers.push_back(TMessageAnswer::No);
        QVERIFY(!window->mnSaveClick());
        QCOMPARE(prompt.Messages.size(), size_t(1));
        QCOMPARE(prompt.Messages[0].Text,
                 QString("この画像を保存すると失われる情報があります: テキスト。保存しますか？"));
        QFile unchanged(path);
        QVERIFY(unchanged.open(QIODevice::ReadOnly));
        QCOMPARE(unchanged.readAll(), bytes);
        unchanged.close();

        prompt.Answers.push_back(TMessageAnswer::Yes);
        QVERIFY(window->mnSaveClick());
        QVERIFY(window->mnSaveClick());
        QCOMPARE(prompt.Messages.size(), size_t(2));
        // The file as saved keeps nothing a save loses: it is written again without a question, its time
        // of writing simply renewed.
        window->LoadImageFile(path, window->Picture);
        QVERIFY(window->mnSaveClick());
        QCOMPARE(prompt.Messages.size(), size_t(2));
        QCOMPARE(prompt.Unexpected, 0);
    }

    void failedSaveIsReportedAndKeepsTheModifiedFlag() {
        for (const char* name : {"a-folder.bmp", "a-folder.png"}) {
            const QString path = folder_.filePath(name);
            QVERIFY(QDir().mkpath(path));
            TScriptedPrompt prompt;
            auto window = ShowMainWindow(prompt);
            QVERIFY(window);
            window->FileName = path;
            window->Modified = true;
            QVERIFY(!window->mnSaveClick());
            QCOMPARE(prompt.Messages.size(), size_t(1));
            QCOMPARE(prompt.Messages[0].Caption, QString("Tessard"));
            QVERIFY2(prompt.Messages[0].Text.contains(path), qPrintable(prompt.Messages[0].Text));
            QVERIFY(prompt.Messages[0].Icon == TMessageIcon::Stop);
            QCOMPARE(window->Modified, true);
            QVERIFY(QFileInfo(path).isDir());
            QCOMPARE(QDir(folder_.path()).entryList({".tsd*"}, QDir::Files | QDir::Hidden), QStringList());
        }
    }

    void droppingFilesOpensTheFirstByItsFullPath() {
        // A path far longer than 254 characters.
        QString deep = folder_.path();
        for (int i = 0; i < 6; ++i) {
            deep += "/" + QString(50, QChar(u'd' + i));
        }
        QVERIFY(QDir().mkpath(deep));
        const QString first = deep + "/first.bmp";
        QVERIFY(first.size() > 300);
        QVERIFY(QFile::copy(smallPath_, first));

        TScriptedPrompt prompt;
        auto window = ShowMainWindow(prompt);
        QVERIFY(window);
        QVERIFY(window->DPanel->GetDragDropAccept());
        QStringList received;
        const TDropPanel::TDropFilesEvent open = window->DPanel->OnDropFiles;
        window->DPanel->OnDropFiles = [&](TDropPanel& sender, int count, const QStringList& files) {
            QCOMPARE(count, 3);
            received = files;
            open(sender, count, files);
        };
        Drop(window->DPanel, {QUrl::fromLocalFile(first), QUrl("https://example.org/x.bmp"),
                              QUrl::fromLocalFile(picturePath_), QUrl::fromLocalFile(smallPath_)});
        QCOMPARE(received, QStringList({first, picturePath_, smallPath_}));
        QCOMPARE(window->FileName, first);
        QVERIFY(SamePixels(window->Bmp, small_));
        QCOMPARE(prompt.Messages.size(), size_t(0));

        // A drop carrying no local file is refused.
        received.clear();
        Drop(window->DPanel, {QUrl("https://example.org/x.bmp")});
        QVERIFY(received.isEmpty());
    }

    void commandLineOpensOnlyTheFirstArgument() {
        TScriptedPrompt prompt;
        auto window = ShowMainWindow(prompt, {smallPath_, picturePath_});
        QVERIFY(window);
        QCOMPARE(window->FileName, smallPath_);
        QVERIFY(SamePixels(window->Bmp, small_));
        QCOMPARE(window->Modified, false);

        TScriptedPrompt failing;
        auto empty = ShowMainWindow(failing, {folder_.filePath("missing.bmp")});
        QVERIFY(empty);
        QCOMPARE(failing.Messages.size(), size_t(1));
        QCOMPARE(failing.Messages[0].Caption, QString("エラー"));
        QVERIFY(failing.Messages[0].OverShownWindow);
        QVERIFY(empty->Bmp.Empty());
        QCOMPARE(empty->windowTitle(), QString("Tessard"));
    }

    void aPictureAsLargeAsTheScreenMaximisesTheWindow() {
        TScriptedPrompt prompt;
        auto window = ShowMainWindow(prompt);
        QVERIFY(window);
        const QSize screen = window->screen()->size();
        const QString large = folder_.filePath("screen-wide.bmp");
        TBitmap(screen.width(), 10, pf8bit).SaveToFile(QFile::encodeName(large).toStdString());
        window->LoadImageFile(large, window->Picture);
        QVERIFY(window->windowState() & Qt::WindowMaximized);
        // Loading a small picture while maximised leaves the window maximised and unfitted.
        window->LoadImageFile(smallPath_, window->Picture);
        QVERIFY(window->windowState() & Qt::WindowMaximized);
        QCOMPARE(window->Graph->size(), QSize(21, 13));
    }

private:
    QTemporaryDir configFolder_;
    QTemporaryDir folder_;
    TBitmap picture_;
    TBitmap small_;
    QString picturePath_;
    QString smallPath_;
};

QTEST_MAIN(MainFileTest)
#include "main_file_test.moc"
