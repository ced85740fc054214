// Transparency in the main window: kept from opening to saving (checked with libpng, independently of
// our codec), shown over a checkerboard, and no alpha plane for pictures without transparency.
#include <QDir>
#include <QFile>
#include <cmath>

#include "AppTestSupport.h"
#include "DisplayRender.h"
#include "GraphView.h"
#include "LibpngRgba.h"
#include "PictureFiles.h"
#include "PictureSeen.h"
#include "Varove.h"
#include "ViewGeometry.h"

namespace {

const QString kSuiteDir = QString(TESSARD_TEST_DATA_DIR) + "/pngsuite";

std::string LocalPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

// The PNG colour type and bit depth of a file, and whether it has a tRNS chunk.
struct TPngKind {
    int ColorType = -1;
    int BitDepth = 0;
    bool Trns = false;
};

TPngKind KindOf(const QString& path) {
    QFile file(path);
    TPngKind kind;
    if (!file.open(QIODevice::ReadOnly)) {
        return kind;
    }
    const QByteArray bytes = file.readAll();
    for (qsizetype at = 8; at + 8 <= bytes.size();) {
        const auto length =
            qsizetype(uint32_t(uint8_t(bytes[at])) << 24 | uint32_t(uint8_t(bytes[at + 1])) << 16 |
                      uint32_t(uint8_t(bytes[at + 2])) << 8 | uint32_t(uint8_t(bytes[at + 3])));
        const QByteArray type = bytes.mid(at + 4, 4);
        if (type == "IHDR" && at + 18 <= bytes.size()) {
            kind.BitDepth = uint8_t(bytes[at + 16]);
            kind.ColorType = uint8_t(bytes[at + 17]);
        } else if (type == "tRNS") {
            kind.Trns = true;
        } else if (type == "IEND") {
            break;
        }
        at += 12 + length;
    }
    return kind;
}

// Every PngSuite file with transparency our reader gives exactly as libpng does: an alpha channel,
// a palette tRNS, or a transparent colour of at most 8 bits.
QStringList SuiteFilesWithTransparency() {
    QStringList files;
    for (const QString& name : QDir(kSuiteDir).entryList({"*.png"}, QDir::Files, QDir::Name)) {
        if (name.startsWith('x')) {
            continue;  // damaged on purpose
        }
        const TPngKind kind = KindOf(kSuiteDir + "/" + name);
        if (kind.ColorType == 4 || kind.ColorType == 6 || (kind.Trns && kind.BitDepth <= 8)) {
            files << name;
        }
    }
    return files;
}

// The first pixel where the picture shows something else than libpng's pixels, or an empty text.
QString FirstDifference(const TPicture& picture, const TLibpngRgba& expected) {
    if (picture.Width() != expected.Width || picture.Height() != expected.Height) {
        return QString("size %1 x %2").arg(picture.Width()).arg(picture.Height());
    }
    for (int y = 0; y < expected.Height; ++y) {
        for (int x = 0; x < expected.Width; ++x) {
            const uint8_t* p = expected.At(x, y);
            if (SeenAt(picture, x, y) != TSeen{RGBColor(p[0], p[1], p[2]), p[3]}) {
                return QString("pixel %1,%2").arg(x).arg(y);
            }
        }
    }
    return {};
}

QString FirstDifference(const TLibpngRgba& actual, const TLibpngRgba& expected) {
    if (actual.Width != expected.Width || actual.Height != expected.Height) {
        return QString("size %1 x %2").arg(actual.Width).arg(actual.Height);
    }
    for (size_t i = 0; i < expected.Rgba.size(); ++i) {
        if (actual.Rgba[i] != expected.Rgba[i]) {
            return QString("pixel %1,%2").arg(int(i / 4) % expected.Width).arg(int(i / 4) / expected.Width);
        }
    }
    return {};
}

// A 64 x 64 picture whose colour runs across and whose opacity runs down, from fully transparent at
// the top to opaque at the bottom, with a fully transparent and an opaque column.
TPicture GradientPicture() {
    TBitmap pixels(64, 64, pf24bit);
    TBitmap alpha = NewAlphaPlane(64, 64, kAlphaOpaque);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            pixels.SetPixel(x, y, RGBColor(uint8_t(x * 4), uint8_t(255 - y * 3), uint8_t((x + y) * 2)));
            const int opacity = x == 10 ? 0 : x == 11 ? 255 : y * 255 / 63;
            alpha.ScanLine(y)[x] = PlaneValueOf(uint8_t(opacity));
        }
    }
    return TPicture(pixels, alpha);
}

// The display picture by the definition: picture pixel (trunc(u / s), trunc(v / s)) at (u, v) over
// the checkerboard grey of (u, v), each channel (colour * a + grey * (255 - a)) / 255 rounded.
QImage ExpectedOverChecker(const TPicture& picture, double s, const QRect& region) {
    QImage expected(region.size(), QImage::Format_RGB32);
    for (int v = region.top(); v <= region.bottom(); ++v) {
        for (int u = region.left(); u <= region.right(); ++u) {
            const TSeen seen = SeenAt(picture, int(std::trunc(u / s)), int(std::trunc(v / s)));
            const QRgb grey = (u / 8 + v / 8) % 2 == 0 ? kCheckerLight : kCheckerDark;
            const auto blend = [&](int colour, int background) {
                return int(std::lround((colour * seen.Opacity + background * (255 - seen.Opacity)) / 255.0));
            };
            expected.setPixel(
                u - region.left(), v - region.top(),
                qRgb(blend(GetRValue(seen.Colour), qRed(grey)), blend(GetGValue(seen.Colour), qGreen(grey)),
                     blend(GetBValue(seen.Colour), qBlue(grey))));
        }
    }
    return expected;
}

QImage Painted(TGraphView* view, const QRect& region) {
    return view->grab(region).toImage().convertToFormat(QImage::Format_RGB32);
}

}  // namespace

class MainAlphaTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { UsePrivateConfigFolder(configFolder_); }

    void suiteTransparencySurvivesOpeningAndSavingAsPngAndBmp() {
        const QStringList files = SuiteFilesWithTransparency();
        QVERIFY(files.size() >= 25);
        TScriptedPrompt prompt;
        auto window = ShowMainWindow(prompt);
        QVERIFY(window);
        const QString png = folder_.filePath("saved.png");
        const QString bmp = folder_.filePath("saved.bmp");
        for (const QString& name : files) {
            const QString source = kSuiteDir + "/" + name;
            const TLibpngRgba original = ReadRgbaWithLibpng(LocalPath(source));
            QVERIFY2(original, qPrintable(name));

            window->LoadImageFile(source);
            QCOMPARE(DocumentName(*window), source);
            QVERIFY2(window->Document().Current().HasTransparency(), qPrintable(name));
            prompt.Files.push_back(png);
            QVERIFY(window->mnSaveAsClick());
            const TLibpngRgba saved = ReadRgbaWithLibpng(LocalPath(png));
            QVERIFY2(saved, qPrintable(name));
            const QString pngDifference = FirstDifference(saved, original);
            QVERIFY2(pngDifference.isEmpty(), qPrintable(name + " saved as PNG: " + pngDifference));

            prompt.Files.push_back(bmp);
            QVERIFY(window->mnSaveAsClick());
            window->LoadImageFile(bmp);
            const QString bmpDifference = FirstDifference(window->Document().Current(), original);
            QVERIFY2(bmpDifference.isEmpty(), qPrintable(name + " saved as BMP: " + bmpDifference));
        }
        QCOMPARE(prompt.Messages.size(), size_t(0));
        QCOMPARE(prompt.Unexpected, 0);
    }

    void picturesWithoutTransparencyGetNoAlphaPlane() {
        // An RGBA file whose every pixel is opaque, an opaque PNG and an opaque BMP.
        const QString rgba = folder_.filePath("opaque-rgba.png");
        const TBitmap opaque = NewAlphaPlane(9, 4, kAlphaOpaque);
        {
            TVAROVE png;
            TBitmap pixels = PatternPicture(9, 4);
            TBitmap plane = opaque;
            png.SetImage(&pixels);
            png.SetABmp(&plane);
            png.HasAlpha = true;
            png.SaveToFile(LocalPath(rgba));
        }
        QCOMPARE(KindOf(rgba).ColorType, 6);
        const QString files[] = {rgba, kSuiteDir + "/basn2c08.png", kSuiteDir + "/basn3p08.png",
                                 folder_.filePath("opaque.bmp")};
        WriteBmpPicture(TPicture(PatternPicture(9, 4, pf8bit)), LocalPath(files[3]));
        TScriptedPrompt prompt;
        auto window = ShowMainWindow(prompt);
        QVERIFY(window);
        for (const QString& file : files) {
            window->LoadImageFile(file);
            QCOMPARE(DocumentName(*window), file);
            QVERIFY2(!window->Document().Current().HasTransparency(), qPrintable(file));
            QVERIFY2(window->Document().Current().Alpha().Empty(), qPrintable(file));
        }
    }

    void transparentPixelsShowTheCheckerboardThroughThem() {
        const TPicture gradient = GradientPicture();
        // A palette picture whose one transparent colour is drawn as the checkerboard alone.
        TBitmap keyedPixels = PatternPicture(20, 12, pf8bit);
        keyedPixels.SetTransparent(true);
        keyedPixels.SetTransparentColor(keyedPixels.Pixel(3, 2));
        const TPicture keyed(keyedPixels);
        for (const TPicture* picture : {&gradient, &keyed}) {
            for (const float zoomExp : {0.0f, 1.5f}) {
                TScriptedPrompt prompt;
                auto window = ShowMainWindow(prompt);
                QVERIFY(window);
                window->Document().Open(*picture, std::string());
                window->Document().SetZoomExp(zoomExp);
                window->UpdateView(true);
                const double s = DisplayScale(zoomExp);
                const QRect whole(QPoint(0, 0), window->Graph->size());
                QCOMPARE(whole.size(), QSize(int(std::trunc(picture->Width() * s)),
                                             int(std::trunc(picture->Height() * s))));
                QCOMPARE(Painted(window->Graph, whole), ExpectedOverChecker(*picture, s, whole));
            }
        }
    }

    void aHugeZoomedViewPaintsOnlyWhatIsExposed() {
        // At 16 x this picture's display is 32768 x 32768 pixels (4 GiB as an image); the view
        // converts only the part it paints, so any part can be painted at any zoom.
        TBitmap pixels(2048, 2048, pf24bit);
        TBitmap alpha = NewAlphaPlane(2048, 2048, kAlphaOpaque);
        for (int y = 0; y < 2048; ++y) {
            for (int x = 0; x < 2048; ++x) {
                alpha.ScanLine(y)[x] = uint8_t(x + y);
            }
        }
        const TPicture picture(pixels, alpha);
        TScriptedPrompt prompt;
        auto window = ShowMainWindow(prompt);
        QVERIFY(window);
        window->Document().Open(picture, std::string());
        window->Document().SetZoomExp(4);
        window->UpdateView(true);
        QCOMPARE(window->Graph->size(), QSize(32768, 32768));
        for (const QRect& region :
             {QRect(0, 0, 50, 40), QRect(20007, 30001, 61, 45), QRect(32700, 32740, 68, 28)}) {
            QCOMPARE(Painted(window->Graph, region), ExpectedOverChecker(picture, 16, region));
        }
    }

private:
    QTemporaryDir configFolder_;
    QTemporaryDir folder_;
};

QTEST_MAIN(MainAlphaTest)
#include "main_alpha_test.moc"
