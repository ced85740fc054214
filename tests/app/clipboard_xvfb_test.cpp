// Copy and paste with another program through the real X clipboard, in a virtual display of the
// test's own: xclip reads what copy published and publishes pictures for paste, as any other program
// would. PNG bytes are checked with libpng and Qt's readers, independently of our codecs.
#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QProcess>
#include <QUrl>

#include "EditTestSupport.h"
#include "LibpngRgba.h"
#include "PictureClipboard.h"

namespace {

constexpr int kXclipWaitMs = 10000;

// Runs xclip on the clipboard. While it runs this program's event loop goes on, so that it answers
// xclip's requests. Returns what xclip wrote, or nothing when it failed.
std::optional<QByteArray> ReadWithXclip(const QString& type) {
    QProcess xclip;
    xclip.start("xclip", {"-selection", "clipboard", "-t", type, "-o"});
    if (!xclip.waitForStarted() ||
        !QTest::qWaitFor([&] { return xclip.state() == QProcess::NotRunning; }, kXclipWaitMs) ||
        xclip.exitStatus() != QProcess::NormalExit || xclip.exitCode() != 0) {
        return std::nullopt;
    }
    return xclip.readAllStandardOutput();
}

// xclip takes the clipboard with the file's bytes as type and keeps offering them from the
// background until another program takes the clipboard. Returns once this program sees them offered.
bool OfferWithXclip(const QString& type, const QString& file) {
    QProcess xclip;
    // Its background part must not hold our pipes.
    xclip.setStandardOutputFile(QProcess::nullDevice());
    xclip.setStandardErrorFile(QProcess::nullDevice());
    xclip.start("xclip", {"-selection", "clipboard", "-t", type, "-i", file});
    return xclip.waitForStarted() &&
           QTest::qWaitFor([&] { return xclip.state() == QProcess::NotRunning; }, kXclipWaitMs) &&
           xclip.exitCode() == 0 && QTest::qWaitFor([] { return ClipboardHoldsPicture(); }, kXclipWaitMs);
}

// Takes the clipboard back, which ends a background xclip.
void TakeClipboardBack() {
    QGuiApplication::clipboard()->setText("taken back");
    QTest::qWait(50);
    QGuiApplication::clipboard()->clear();
}

void Select(TfmMain& window, const TRect& r) {
    window.Document().Select(Rect(r.Left, r.Top, r.Left + r.Right - r.Left, r.Top + r.Bottom - r.Top));
    window.UpdateView(true);
}

}  // namespace

class ClipboardXvfbTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QCOMPARE(QGuiApplication::platformName(), QString("xcb"));
        UsePrivateConfigFolder(configFolder_);
    }

    void init() {
        window_ = ShowMainWindow(prompt_);
        QVERIFY(window_);
    }

    void cleanup() {
        TakeClipboardBack();
        QCOMPARE(prompt_.Unexpected, 0);
        window_.reset();
        prompt_ = TScriptedPrompt();
    }

    // Another program reads the copied piece as PNG with exactly its pixels and alpha (a palette
    // piece as a palette PNG), and as BMP and the other image types.
    void anotherProgramReadsTheCopiedPiece() {
        TBitmap palette = PatternPicture(100, 80, pf8bit);
        struct Case {
            const char* name;
            TPicture picture;
            TRect selection;
            int pngColourType;
        };
        const Case cases[] = {
            {"24-bit", TPicture(PatternPicture(100, 80)), Rect(32, 16, 64, 64), 2},
            {"alpha", AlphaPicture(100, 80), Rect(32, 16, 64, 64), 6},
            {"palette", TPicture(palette), Rect(32, 16, 64, 64), 3},
            {"past the edges", AlphaPicture(100, 80), Rect(64, 64, 128, 96), 6},
        };
        for (const Case& c : cases) {
            window_->Document().Open(c.picture, std::string());
            Select(*window_, c.selection);
            window_->mnCopy->trigger();
            const TPicture piece = c.picture.CopyRect(c.selection);

            const std::optional<QByteArray> targets = ReadWithXclip("TARGETS");
            QVERIFY2(targets, c.name);
            for (const char* type : {"image/png", "image/bmp", "image/jpeg"}) {
                QVERIFY2(targets->contains(type), qPrintable(QString("%1: %2").arg(c.name, type)));
            }

            const std::optional<QByteArray> png = ReadWithXclip("image/png");
            QVERIFY2(png, c.name);
            const TLibpngRgba decoded =
                ReadRgbaWithLibpng(reinterpret_cast<const uint8_t*>(png->constData()), size_t(png->size()));
            QVERIFY2(decoded, c.name);
            QCOMPARE(decoded.ColorType, c.pngColourType);
            QCOMPARE(decoded.Width, piece.Width());
            QCOMPARE(decoded.Height, piece.Height());
            for (int y = 0; y < piece.Height(); ++y) {
                for (int x = 0; x < piece.Width(); ++x) {
                    const uint8_t* p = decoded.At(x, y);
                    QVERIFY2((TSeen{RGBColor(p[0], p[1], p[2]), p[3]} == SeenAt(piece, x, y)),
                             qPrintable(QString("%1 %2,%3").arg(c.name).arg(x).arg(y)));
                }
            }

            const std::optional<QByteArray> bmp = ReadWithXclip("image/bmp");
            QVERIFY2(bmp, c.name);
            const QImage bmpImage = QImage::fromData(*bmp, "BMP");
            QCOMPARE(bmpImage.size(), QSize(piece.Width(), piece.Height()));
            for (int y = 0; y < piece.Height(); ++y) {
                for (int x = 0; x < piece.Width(); ++x) {
                    QVERIFY2(SeenIn(bmpImage, x, y) == SeenAt(piece, x, y), c.name);
                }
            }
            const std::optional<QByteArray> jpeg = ReadWithXclip("image/jpeg");
            QVERIFY2(jpeg && QImage::fromData(*jpeg, "JPEG").size() == bmpImage.size(), c.name);
        }
    }

    // Pictures another program put on the clipboard paste into the selection, stretched, with their
    // alpha, as one undo step.
    void aPictureFromAnotherProgramPastesIntoTheSelection() {
        const QImage source = OtherProgramsImage(100, 50, true);
        const QString png = folder_.filePath("other.png");
        QVERIFY(source.save(png));
        const QImage opaque = OtherProgramsImage(100, 50, false);
        const QString bmp = folder_.filePath("other.bmp");
        QVERIFY(opaque.save(bmp));
        const QString uris = folder_.filePath("uris.txt");
        {
            QFile file(uris);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QUrl::fromLocalFile(png).toEncoded() + "\r\n");
        }
        struct Case {
            const char* type;
            QString file;
            const QImage* expected;
        };
        const Case cases[] = {
            {"image/png", png, &source},
            {"image/bmp", bmp, &opaque},
            // A picture file copied in a file manager.
            {"text/uri-list", uris, &source},
        };
        const TPicture picture(PatternPicture(128, 96));
        for (const Case& c : cases) {
            window_->Document().Open(picture, std::string());
            Select(*window_, Rect(32, 64, 64, 96));
            QVERIFY2(OfferWithXclip(c.type, c.file), c.type);
            window_->mnEdit->aboutToShow();
            QVERIFY2(window_->mnPaste->isEnabled(), c.type);
            window_->mnPaste->trigger();
            const TPicture& pasted = window_->Document().Current();
            QCOMPARE(pasted.Width(), 128);
            for (int y = 0; y < 32; ++y) {
                for (int x = 0; x < 32; ++x) {
                    QVERIFY2(SeenAt(pasted, 32 + x, 64 + y) == SeenIn(*c.expected, x * 100 / 32, y * 50 / 32),
                             qPrintable(QString("%1 %2,%3").arg(c.type).arg(x).arg(y)));
                }
            }
            QCOMPARE(SeenAt(pasted, 31, 64), SeenAt(picture, 31, 64));
            QCOMPARE(window_->Document().Modified(), true);
            window_->mnUndoClick();
            QVERIFY(SamePixels(window_->Document().Bmp(), picture.Pixels()));
            QVERIFY(!window_->Document().Current().HasAlpha());
            TakeClipboardBack();
        }
        QCOMPARE(prompt_.Messages.size(), size_t(0));

        // Damaged data another program offers as PNG.
        const QString damaged = folder_.filePath("damaged.png");
        {
            QFile file(damaged);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("\x89PNG\r\n\x1a\n damaged");
        }
        QVERIFY(OfferWithXclip("image/png", damaged));
        window_->mnPaste->trigger();
        QCOMPARE(prompt_.Messages.size(), size_t(1));
        QCOMPARE(prompt_.Messages[0].Text, QString("クリップボードから読み込めません"));
        QVERIFY(SamePixels(window_->Document().Bmp(), picture.Pixels()));
    }

private:
    QTemporaryDir configFolder_;
    QTemporaryDir folder_;
    TScriptedPrompt prompt_;
    std::unique_ptr<TfmMain> window_;
};

QTEST_MAIN(ClipboardXvfbTest)
#include "clipboard_xvfb_test.moc"
