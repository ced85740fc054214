// Zoom and drag steps of the main window's view on a small and a very large picture, the large one
// also with alpha, with the process's peak memory. Runs without a display (offscreen platform).
#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "AlphaPlane.h"
#include "GraphView.h"
#include "Main.h"
#include "PeakMemory.h"
#include "Prompt.h"

namespace {

constexpr float kTargetZoomExp = 4;  // 16x
constexpr int kDragSteps = 200;
constexpr int kRounds = 15;
constexpr int kSmallSide = 512;
constexpr int kLargeSide = 8192;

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

// The fastest of several tries: on a machine shared with other work, slower tries measure the other
// work.
double Fastest(const std::vector<double>& values) { return *std::min_element(values.begin(), values.end()); }

// The fastest zoom step up to 16x and the fastest mean drag step of a round there.
struct TViewTimes {
    double ZoomMs = 0;
    double DragMs = 0;
};

// With alpha, every pixel's opacity differs from its neighbours', so every pixel is blended.
TViewTimes Measure(int side, bool alpha) {
    TSilentPrompt prompt;
    TfmMain window(prompt, {});
    window.show();
    QApplication::processEvents();
    // Made in place and moved in, so the large picture is never copied.
    TBitmap pixels(side, side, pf24bit);
    FillPattern(pixels);
    TBitmap plane;
    if (alpha) {
        plane = NewAlphaPlane(side, side, kAlphaOpaque);
        FillPattern(plane);
    }
    window.Picture = TPicture(std::move(pixels), std::move(plane));
    window.UpdateView(true);
    QApplication::processEvents();
    const double setupPeakMiB = PeakMemoryMiB();
    const double pictureMiB =
        double(window.Bmp.RowBytes() + window.Picture.Alpha().RowBytes()) * side / (1024.0 * 1024.0);

    QElapsedTimer timer;
    while (window.ZoomExp < kTargetZoomExp) {
        window.mnBigClick();
        QApplication::processEvents();
    }
    std::vector<double> zoomSteps;
    for (int round = 0; round < kRounds; ++round) {
        window.mnSmallClick();
        QApplication::processEvents();
        timer.start();
        window.mnBigClick();
        QApplication::processEvents();  // the repaint of the visible part
        zoomSteps.push_back(Milliseconds(timer));
    }

    window.GraphMouseDown(Qt::LeftButton, {}, 40, 40);
    QApplication::processEvents();
    std::vector<double> dragSteps;
    for (int round = 0; round < kRounds; ++round) {
        timer.start();
        for (int step = 0; step < kDragSteps; ++step) {
            const int reach = 100 + (step % 2) * 200;
            window.GraphMouseMove({}, reach, reach);
            QApplication::processEvents();
        }
        dragSteps.push_back(Milliseconds(timer) / kDragSteps);
    }
    const TViewTimes times{Fastest(zoomSteps), Fastest(dragSteps)};
    window.GraphMouseUp(Qt::LeftButton, {}, 300, 300);

    std::printf(
        "%5d x %-5d %-6s picture %6.1f MiB | zoom step to 16x %7.3f ms | drag step at 16x %7.3f ms | "
        "view %d x %d | peak memory %6.1f MiB shown at 1x, %6.1f MiB after zoom and drag\n",
        side, side, alpha ? "alpha" : "opaque", pictureMiB, times.ZoomMs, times.DragMs, window.Graph->width(),
        window.Graph->height(), setupPeakMiB, PeakMemoryMiB());
    return times;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    const TViewTimes small = Measure(kSmallSide, false);
    const TViewTimes large = Measure(kLargeSide, false);
    const TViewTimes largeAlpha = Measure(kLargeSide, true);
    // The cost of a step must not grow with the picture, and transparency must stay cheap.
    std::printf("ratio view drag 8192-vs-512 %.3f\n", large.DragMs / small.DragMs);
    std::printf("ratio view zoom 8192-vs-512 %.3f\n", large.ZoomMs / small.ZoomMs);
    std::printf("ratio view-alpha drag opaque %.3f\n", largeAlpha.DragMs / large.DragMs);
    std::printf("ratio view-alpha zoom opaque %.3f\n", largeAlpha.ZoomMs / large.ZoomMs);
    return 0;
}
