// Zoom and drag steps of the main window's view on a small and a very large picture, with the
// process's peak memory. Runs without a display (offscreen platform).
#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>

#include "GraphView.h"
#include "Main.h"
#include "PeakMemory.h"
#include "Prompt.h"

namespace {

constexpr float kTargetZoomExp = 4;  // 16x
constexpr int kDragSteps = 200;
constexpr int kPictureSides[] = {512, 8192};

// Every question is cancelled; the benchmark shows no dialogs.
class TSilentPrompt : public TPrompt {
public:
    TMessageAnswer Message(QWidget*, const QString&, const QString&, TMessageButtons, TMessageIcon) override {
        return TMessageAnswer::Cancel;
    }
    bool Execute(QWidget*, TFileDialog&) override { return false; }
};

double PeakMemoryMiB() { return double(PeakResidentBytes()) / (1024.0 * 1024.0); }

void FillPattern(TBitmap& picture) {
    for (int y = 0; y < picture.Height(); ++y) {
        uint8_t* row = picture.ScanLine(y);
        for (int i = 0; i < picture.RowBytes(); ++i) {
            row[i] = uint8_t(i * 7 + y * 13);
        }
    }
}

double Milliseconds(const QElapsedTimer& timer) { return double(timer.nsecsElapsed()) / 1e6; }

void Measure(int side) {
    TSilentPrompt prompt;
    TfmMain window(prompt, {});
    window.show();
    QApplication::processEvents();
    // Made in place and moved in, so the large picture is never copied.
    TBitmap pixels(side, side, pf24bit);
    FillPattern(pixels);
    window.Picture = TPicture(std::move(pixels));
    window.UpdateView(true);
    QApplication::processEvents();
    const double setupPeakMiB = PeakMemoryMiB();
    const double pictureMiB = double(window.Bmp.RowBytes()) * side / (1024.0 * 1024.0);

    QElapsedTimer timer;
    double lastZoomMs = 0;
    while (window.ZoomExp < kTargetZoomExp) {
        timer.start();
        window.mnBigClick();
        QApplication::processEvents();  // the repaint of the visible part
        lastZoomMs = Milliseconds(timer);
    }

    window.GraphMouseDown(Qt::LeftButton, {}, 40, 40);
    QApplication::processEvents();
    timer.start();
    for (int step = 0; step < kDragSteps; ++step) {
        const int reach = 100 + (step % 2) * 200;
        window.GraphMouseMove({}, reach, reach);
        QApplication::processEvents();
    }
    const double dragMs = Milliseconds(timer) / kDragSteps;
    window.GraphMouseUp(Qt::LeftButton, {}, 300, 300);

    std::printf(
        "%5d x %-5d picture %6.1f MiB | zoom step to 16x %7.3f ms | drag step at 16x %7.3f ms | "
        "view %d x %d | peak memory %6.1f MiB shown at 1x, %6.1f MiB after zoom and drag\n",
        side, side, pictureMiB, lastZoomMs, dragMs, window.Graph->width(), window.Graph->height(),
        setupPeakMiB, PeakMemoryMiB());
}

}  // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    for (int side : kPictureSides) {
        Measure(side);
    }
    return 0;
}
