// The animation preview: its frames against the sheet's cells pixel for pixel, following the
// selection and every edit, and its playing.
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QToolButton>
#include <cmath>

#include "AlphaPlane.h"
#include "AnimationPreview.h"
#include "AppTestSupport.h"
#include "DisplayRender.h"

namespace {

// A sheet of 4 x 2 cells of 8 x 6 pixels with a pixel of spacing, every pixel of its own colour;
// with alpha, every pixel of its own opacity too.
TPicture Sheet(bool alpha) {
    const int width = 4 * 9 - 1;
    const int height = 2 * 7 - 1;
    TBitmap pixels = PatternPicture(width, height);
    if (!alpha) {
        return TPicture(pixels);
    }
    TBitmap plane = NewAlphaPlane(width, height, kAlphaOpaque);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            plane.ScanLine(y)[x] = uint8_t((x * 37 + y * 91) % 256);
        }
    }
    return TPicture(pixels, plane);
}

void UseSheetGrid(TfmMain& window) {
    window.edWd->setText("8");
    window.edHt->setText("6");
    window.seSpacingX->setValue(1);
    window.seSpacingY->setValue(1);
}

// What display pixel (u, v) of a frame must show for picture pixel (x, y): its colour, or that colour
// over the checkerboard's grey at (u, v), rounded to nearest.
QRgb Expected(const TPicture& sheet, int x, int y, int u, int v) {
    const TColor colour = sheet.Pixels().Pixel(x, y);
    const int opacity = sheet.HasAlpha() ? OpacityOf(sheet.Alpha().ScanLine(y)[x]) : 255;
    const QRgb grey = ((u / kCheckerSquare + v / kCheckerSquare) % 2 == 0) ? kCheckerLight : kCheckerDark;
    const auto blend = [&](int c, int g) {
        return int(std::lround((c * opacity + g * (255 - opacity)) / 255.0));
    };
    return qRgb(blend(GetRValue(colour), qRed(grey)), blend(GetGValue(colour), qGreen(grey)),
                blend(GetBValue(colour), qBlue(grey)));
}

// Every pixel of every frame at every scale against the sheet's cells; returns the first difference.
QString FirstDifference(TfmAnimationPreview& preview, const TPicture& sheet,
                        const std::vector<TRect>& cells) {
    if (preview.Frames().Count() != int64_t(cells.size())) {
        return QStringLiteral("%1 frames").arg(preview.Frames().Count());
    }
    for (int scaleIndex = 0; scaleIndex < preview.cbScale->count(); ++scaleIndex) {
        preview.cbScale->setCurrentIndex(scaleIndex);
        const int scale = preview.Scale();
        for (size_t i = 0; i < cells.size(); ++i) {
            const TRect& cell = cells[i];
            const QImage image = preview.FrameImage(int64_t(i));
            if (image.size() != QSize(cell.Width() * scale, cell.Height() * scale)) {
                return QStringLiteral("frame %1 at %2x: size").arg(i).arg(scale);
            }
            for (int v = 0; v < image.height(); ++v) {
                for (int u = 0; u < image.width(); ++u) {
                    const QRgb want = Expected(sheet, cell.Left + u / scale, cell.Top + v / scale, u, v);
                    if (image.pixel(u, v) != want) {
                        return QStringLiteral("frame %1 at %2x, pixel (%3, %4): %5 instead of %6")
                            .arg(i)
                            .arg(scale)
                            .arg(u)
                            .arg(v)
                            .arg(image.pixel(u, v), 8, 16)
                            .arg(want, 8, 16);
                    }
                }
            }
        }
    }
    return QString();
}

TRect Cell(int column, int row) { return Rect(column * 9, row * 7, column * 9 + 8, row * 7 + 6); }

}  // namespace

class AnimationPreviewTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { UsePrivateConfigFolder(configFolder_); }

    void opensFromTheViewMenu() {
        TScriptedPrompt prompt;
        auto window = ShowMainWindow(prompt);
        QVERIFY(window);
        QCOMPARE(window->mnAnimationPreview->text(), QString("アニメーションのプレビュー(&P)"));
        QVERIFY(window->fmAnimationPreview == nullptr);
        window->mnAnimationPreview->trigger();
        TfmAnimationPreview* preview = window->fmAnimationPreview;
        QVERIFY(preview != nullptr);
        QVERIFY(preview->isVisible());
        QVERIFY(preview->windowFlags() & Qt::Tool);
        QCOMPARE(preview->windowTitle(), QString("アニメーションのプレビュー"));
        QCOMPARE(preview->seFps->value(), 10);
        QCOMPARE(preview->seFps->minimum(), 1);
        QCOMPARE(preview->seFps->maximum(), 60);
        QStringList scales;
        for (int i = 0; i < preview->cbScale->count(); ++i) {
            scales << preview->cbScale->itemText(i);
        }
        QCOMPARE(scales, QStringList({"1×", "2×", "4×", "8×"}));
        QVERIFY(preview->Player().Playing());
    }

    // The whole grid in reading order, then the selected cells, opaque and with alpha, at every scale.
    void framesAreTheCellsPixelForPixel() {
        for (const bool alpha : {false, true}) {
            TScriptedPrompt prompt;
            auto window = ShowMainWindow(prompt);
            QVERIFY(window);
            const TPicture sheet = Sheet(alpha);
            Show(*window, sheet);
            UseSheetGrid(*window);
            window->mnAnimationPreview->trigger();
            TfmAnimationPreview& preview = *window->fmAnimationPreview;
            std::vector<TRect> all;
            for (int row = 0; row < 2; ++row) {
                for (int column = 0; column < 4; ++column) {
                    all.push_back(Cell(column, row));
                }
            }
            QString difference = FirstDifference(preview, sheet, all);
            QVERIFY2(difference.isEmpty(), qPrintable(difference));
            // A drag over cells (1, 0) to (2, 1) selects them; the preview follows.
            window->Document().BeginDrag(10, 1);
            window->Document().DragTo(20, 8);
            window->Document().EndDrag();
            difference = FirstDifference(preview, sheet, {Cell(1, 0), Cell(2, 0), Cell(1, 1), Cell(2, 1)});
            QVERIFY2(difference.isEmpty(), qPrintable(difference));
            window->Document().ClearSelection();
            QCOMPARE(preview.Frames().Count(), int64_t(8));
        }
    }

    // An edit shows in the frame on the screen at once, and so does its undo.
    void followsEveryEditAndItsUndo() {
        TScriptedPrompt prompt;
        auto window = ShowMainWindow(prompt);
        QVERIFY(window);
        const TPicture sheet = Sheet(false);
        Show(*window, sheet);
        UseSheetGrid(*window);
        window->mnAnimationPreview->trigger();
        TfmAnimationPreview& preview = *window->fmAnimationPreview;
        preview.btnPlayClick();
        QVERIFY(!preview.Player().Playing());
        QCOMPARE(preview.lbFrame->text(), QString("フレーム 1 / 8"));
        const QImage before = preview.ShownFrame();
        QCOMPARE(before, preview.FrameImage(0));
        PasteInto(*window, Rect(0, 0, 4, 4), SolidPicture(RGBColor(255, 0, 0)));
        window->Document().ClearSelection();
        QCOMPARE(preview.Frames().Count(), int64_t(8));
        QCOMPARE(preview.ShownFrame().pixel(0, 0), qRgb(255, 0, 0));
        window->mnUndoClick();
        QCOMPARE(preview.ShownFrame(), before);
        // A canvas too small for a whole cell plays as one frame, the picture.
        ResizeCanvas(*window, 5, 5);
        QCOMPARE(preview.Frames().Count(), int64_t(1));
        QCOMPARE(preview.ShownFrame().size(), QSize(5 * preview.Scale(), 5 * preview.Scale()));
    }

    // A whole large sheet played as one frame at 8x shows its top-left part, not an image of gigabytes.
    void aHugeFrameShowsItsTopLeftPart() {
        TScriptedPrompt prompt;
        auto window = ShowMainWindow(prompt);
        QVERIFY(window);
        Show(*window, TPicture(PatternPicture(3000, 20)));
        window->edWd->setText("4000");
        window->mnAnimationPreview->trigger();
        TfmAnimationPreview& preview = *window->fmAnimationPreview;
        preview.cbScale->setCurrentIndex(3);
        QCOMPARE(preview.Frames().Count(), int64_t(1));
        QCOMPARE(preview.ShownFrame().size(), QSize(4096, 20 * 8));
        QCOMPARE(preview.ShownFrame().pixel(4095, 0),
                 Expected(window->Document().Current(), 511, 0, 4095, 0));
    }

    void stepsAndPlaysLooping() {
        TScriptedPrompt prompt;
        auto window = ShowMainWindow(prompt);
        QVERIFY(window);
        Show(*window, Sheet(false));
        UseSheetGrid(*window);
        window->mnAnimationPreview->trigger();
        TfmAnimationPreview& preview = *window->fmAnimationPreview;
        QTest::mouseClick(preview.btnPlay, Qt::LeftButton);
        QVERIFY(!preview.Player().Playing());
        QCOMPARE(preview.btnPlay->toolTip(), QString("再生"));
        QTest::mouseClick(preview.btnPrevious, Qt::LeftButton);
        QCOMPARE(preview.lbFrame->text(), QString("フレーム 8 / 8"));
        QCOMPARE(preview.ShownFrame(), preview.FrameImage(7));
        QTest::mouseClick(preview.btnNext, Qt::LeftButton);
        QTest::mouseClick(preview.btnNext, Qt::LeftButton);
        QCOMPARE(preview.lbFrame->text(), QString("フレーム 2 / 8"));
        // Paused, the frame stays.
        QTest::qWait(150);
        QCOMPARE(preview.Player().Frame(), int64_t(1));
        preview.seFps->setValue(60);
        QTest::mouseClick(preview.btnPlay, Qt::LeftButton);
        QCOMPARE(preview.btnPlay->toolTip(), QString("一時停止"));
        // At 60 frames a second it goes round all 8 frames within a fraction of a second.
        QTRY_VERIFY_WITH_TIMEOUT(preview.Player().Frame() == 0, 2000);
        QTRY_VERIFY_WITH_TIMEOUT(preview.Player().Frame() == 7, 2000);
        QTRY_VERIFY_WITH_TIMEOUT(preview.Player().Frame() == 0, 2000);
        // A closed preview stops its clock.
        preview.close();
        const int64_t frame = preview.Player().Frame();
        QTest::qWait(100);
        QCOMPARE(preview.Player().Frame(), frame);
    }

private:
    QTemporaryDir configFolder_;
};

QTEST_MAIN(AnimationPreviewTest)
#include "animation_preview_test.moc"
