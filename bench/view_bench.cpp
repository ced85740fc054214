// Zoom and drag steps of the main window's view on a small and a very large picture, the large one
// also with alpha, both also with the sheet grid's lines over one-pixel cells, with the process's peak
// memory; one frame of the animation preview on both; and the longest pause of the window's thread
// while the recovery copy of the large picture with alpha is made. Runs without a display (offscreen
// platform).
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPixmap>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "AlphaPlane.h"
#include "AnimationPreview.h"
#include "GraphView.h"
#include "Main.h"
#include "PeakMemory.h"
#include "Prompt.h"
#include "RecoveryKeeper.h"

namespace {

constexpr float kTargetZoomExp = 4;  // 16x
constexpr int kRounds = 200;
constexpr int kSmallSide = 512;
constexpr int kLargeSide = 8192;
// Where the drag starts, and the two points it moves between.
constexpr int kDragStart = 40;
constexpr int kDragReaches[] = {100, 300};
constexpr double kNoTimeYet = 1e300;
// The animation preview plays two cells of this size from the middle of the picture.
constexpr int kPreviewCell = 64;

// Every question is cancelled; the benchmark shows no dialogs.
class TSilentPrompt : public TPrompt {
public:
    TMessageAnswer Message(QWidget*, const QString&, const QString&, TMessageButtons, TMessageIcon) override {
        return TMessageAnswer::Cancel;
    }
    bool Execute(QWidget*, TFileDialog&) override { return false; }
    bool Wait(QWidget*, const QString&, bool, const std::function<bool()>&, const QString&) override {
        return false;
    }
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

// One picture in a window of its own, and what was measured on it.
struct TSubject {
    int Side = 0;
    // With alpha, every pixel's opacity differs from its neighbours', so every pixel is blended.
    bool Alpha = false;
    // With the grid's lines over cells of one picture pixel: a line every 16 display pixels at 16x.
    bool Grid = false;
    std::unique_ptr<TSilentPrompt> Prompt;
    std::unique_ptr<TfmMain> Window;
    // The fastest zoom step to 16x and the fastest drag step there (mean of a step out and back).
    double ZoomMs = kNoTimeYet;
    double DragMs = kNoTimeYet;
    double PictureMiB = 0;
    // With this subject's window alone.
    double SetupPeakMiB = 0;
    double PeakMiB = 0;
    QSize View;
};

// A window of its own, shown, with no picture yet.
TfmMain& ShowWindow(std::unique_ptr<TSilentPrompt>& prompt, std::unique_ptr<TfmMain>& window) {
    prompt = std::make_unique<TSilentPrompt>();
    window = std::make_unique<TfmMain>(*prompt, QStringList());
    window->show();
    QApplication::processEvents();
    return *window;
}

// A side x side patterned picture, with a patterned alpha plane when asked; made in place and moved
// out, so the large picture is never copied.
TPicture PatternPicture(int side, bool alpha) {
    TBitmap pixels(side, side, pf24bit);
    FillPattern(pixels);
    TBitmap plane;
    if (alpha) {
        plane = NewAlphaPlane(side, side, kAlphaOpaque);
        FillPattern(plane);
    }
    return TPicture(std::move(pixels), std::move(plane));
}

void Open(TSubject& subject) {
    TfmMain& window = ShowWindow(subject.Prompt, subject.Window);
    window.Document().Open(PatternPicture(subject.Side, subject.Alpha), "");
    if (subject.Grid) {
        window.edWd->setText("1");
        window.edHt->setText("1");
        window.mnShowGrid->setChecked(true);
    }
    window.UpdateView(true);
    QApplication::processEvents();
    subject.PictureMiB = double(window.Document().Bmp().RowBytes() +
                                window.Document().Picture().Current().Alpha().RowBytes()) *
                         subject.Side / (1024.0 * 1024.0);
    // Only the first opening, with no other window open, tells the memory.
    if (subject.SetupPeakMiB == 0) {
        subject.SetupPeakMiB = PeakMemoryMiB();
    }
    while (window.Document().ZoomExp() < kTargetZoomExp) {
        window.mnBigClick();
        QApplication::processEvents();
    }
    window.GraphMouseDown(Qt::LeftButton, {}, kDragStart, kDragStart);
    QApplication::processEvents();
    subject.View = window.Graph->size();
}

void ZoomStep(TSubject& subject, QElapsedTimer& timer) {
    TfmMain& window = *subject.Window;
    window.mnSmallClick();
    QApplication::processEvents();
    timer.start();
    window.mnBigClick();
    QApplication::processEvents();  // the repaint of the visible part
    subject.ZoomMs = std::min(subject.ZoomMs, Milliseconds(timer));
}

void DragSteps(TSubject& subject, QElapsedTimer& timer) {
    TfmMain& window = *subject.Window;
    timer.start();
    for (const int reach : kDragReaches) {
        window.GraphMouseMove({}, reach, reach);
        QApplication::processEvents();
    }
    subject.DragMs = std::min(subject.DragMs, Milliseconds(timer) / std::size(kDragReaches));
}

// A window of its own whose animation preview, paused, shows two cells of a picture with alpha.
struct TPreviewSubject {
    int Side = 0;
    std::unique_ptr<TSilentPrompt> Prompt;
    std::unique_ptr<TfmMain> Window;
    // The fastest step to the other frame: its cell copied, drawn over the checkerboard, shown.
    double FrameMs = kNoTimeYet;
};

void OpenPreview(TPreviewSubject& subject) {
    TfmMain& window = ShowWindow(subject.Prompt, subject.Window);
    window.Document().Open(PatternPicture(subject.Side, true), "");
    window.edWd->setText(QString::number(kPreviewCell));
    window.edHt->setText(QString::number(kPreviewCell));
    const int middle = subject.Side / 2;
    window.Document().Select(Rect(middle, middle, middle + 2 * kPreviewCell, middle + kPreviewCell));
    window.mnAnimationPreviewClick();
    window.fmAnimationPreview->btnPlayClick();
    QApplication::processEvents();
}

void PreviewStep(TPreviewSubject& subject, QElapsedTimer& timer) {
    timer.start();
    subject.Window->fmAnimationPreview->btnNextClick();
    QApplication::processEvents();
    subject.FrameMs = std::min(subject.FrameMs, Milliseconds(timer));
}

// The fastest paint of the whole view of a side x side picture fitted to it by Fit Whole Picture:
// far below the lowest zoom-out step for a sheet larger than the screen.
double FittedPaintMs(int side, QSize& view) {
    std::unique_ptr<TSilentPrompt> prompt;
    std::unique_ptr<TfmMain> shown;
    TfmMain& window = ShowWindow(prompt, shown);
    window.Document().Open(PatternPicture(side, false), "");
    window.mnFitWholeClick();
    QApplication::processEvents();
    view = window.Graph->size();
    double fastest = kNoTimeYet;
    QElapsedTimer timer;
    for (int round = 0; round < kRounds / 10; ++round) {
        timer.start();
        const QPixmap painted = window.Graph->grab();
        fastest = std::min(fastest, Milliseconds(timer));
    }
    return fastest;
}

// The recovery copy that an edit of the subject's picture makes due: the longest call on the window's
// thread (the copy is taken a slice at a time between events), the longest turn of the event loop
// meanwhile, and the time until the copy is written.
struct TRecoveryPause {
    double LongestCallMs = 0;
    double LongestTurnMs = 0;
    double TakenMs = 0;
    double WrittenMs = 0;
};

TRecoveryPause MeasureRecoveryCopy(TSubject& subject) {
    const QTemporaryDir folder;
    TfmMain& window = *subject.Window;
    window.KeepRecoveryCopies(folder.path().toStdString());
    TRecoveryKeeper& keeper = *window.Recovery();
    // The clock a few seconds ahead once the edit is made: the copy is due at once.
    window.Document().Select(Rect(0, 0, 32, 32));
    window.Document().Cut();
    keeper.Now = [] { return TRecoveryKeeper::TClock::now() + std::chrono::seconds(5); };
    QElapsedTimer whole;
    whole.start();
    keeper.MakeDueCopy();
    TRecoveryPause pause;
    QElapsedTimer turn;
    while (keeper.Copying()) {
        turn.start();
        QApplication::processEvents();
        pause.LongestTurnMs = std::max(pause.LongestTurnMs, Milliseconds(turn));
    }
    pause.TakenMs = Milliseconds(whole);
    keeper.Writer().Wait();
    pause.WrittenMs = Milliseconds(whole);
    pause.LongestCallMs = double(keeper.LongestPause().count()) / 1e6;
    keeper.Discard();
    keeper.Writer().Wait();
    return pause;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    TSubject small;
    small.Side = kSmallSide;
    TSubject large;
    large.Side = kLargeSide;
    TSubject largeAlpha;
    largeAlpha.Side = kLargeSide;
    largeAlpha.Alpha = true;
    TSubject smallGrid;
    smallGrid.Side = kSmallSide;
    smallGrid.Grid = true;
    TSubject largeGrid;
    largeGrid.Side = kLargeSide;
    largeGrid.Grid = true;
    // Each grid subject after its picture without the grid, so that the peak memory so far tells its own.
    const std::vector<TSubject*> subjects{&small, &smallGrid, &large, &largeGrid, &largeAlpha};

    // Memory first, each window alone, from opening through a zoom and a drag.
    for (TSubject* subject : subjects) {
        Open(*subject);
        QElapsedTimer timer;
        ZoomStep(*subject, timer);
        DragSteps(*subject, timer);
        subject->PeakMiB = PeakMemoryMiB();
        subject->Window.reset();
    }
    // Then the times, with every window open and the subjects taking turns step by step, so that the
    // machine's other work falls on all of them alike; a step takes a millisecond or less, so the
    // fastest of many is the step's own cost.
    for (TSubject* subject : subjects) {
        Open(*subject);
        subject->ZoomMs = subject->DragMs = kNoTimeYet;
    }
    QElapsedTimer timer;
    for (int round = 0; round < kRounds; ++round) {
        for (TSubject* subject : subjects) {
            ZoomStep(*subject, timer);
            DragSteps(*subject, timer);
        }
    }

    // The preview's frames, the two sheets taking turns as above.
    TPreviewSubject smallPreview;
    smallPreview.Side = kSmallSide;
    TPreviewSubject largePreview;
    largePreview.Side = kLargeSide;
    for (TPreviewSubject* subject : {&smallPreview, &largePreview}) {
        OpenPreview(*subject);
    }
    for (int round = 0; round < kRounds; ++round) {
        for (TPreviewSubject* subject : {&smallPreview, &largePreview}) {
            PreviewStep(*subject, timer);
        }
    }

    for (const TSubject* subject : subjects) {
        std::printf(
            "%5d x %-5d %-6s picture %6.1f MiB | zoom step to 16x %7.3f ms | drag step at 16x %7.3f ms | "
            "view %d x %d | peak memory %6.1f MiB shown at 1x, %6.1f MiB after zoom and drag\n",
            subject->Side, subject->Side,
            subject->Alpha  ? "alpha"
            : subject->Grid ? "grid"
                            : "opaque",
            subject->PictureMiB, subject->ZoomMs, subject->DragMs, subject->View.width(),
            subject->View.height(), subject->SetupPeakMiB, subject->PeakMiB);
    }
    const TRecoveryPause recovery = MeasureRecoveryCopy(largeAlpha);
    std::printf(
        "%5d x %-5d alpha  recovery copy: longest pause of the window %7.3f ms (event loop turn %7.3f ms) | "
        "taken in %7.1f ms | written in %7.1f ms\n",
        largeAlpha.Side, largeAlpha.Side, recovery.LongestCallMs, recovery.LongestTurnMs, recovery.TakenMs,
        recovery.WrittenMs);
    // At most 50 ms, a pause the user does not feel.
    std::printf("ratio recovery-copy pause 8192-alpha vs 50 ms %.3f\n",
                std::max(recovery.LongestCallMs, recovery.LongestTurnMs) / 50.0);
    // The cost of a step must not grow with the picture, and transparency must stay cheap.
    std::printf("ratio view drag 8192-vs-512 %.3f\n", large.DragMs / small.DragMs);
    std::printf("ratio view zoom 8192-vs-512 %.3f\n", large.ZoomMs / small.ZoomMs);
    std::printf("ratio view-alpha drag opaque %.3f\n", largeAlpha.DragMs / large.DragMs);
    std::printf("ratio view-alpha zoom opaque %.3f\n", largeAlpha.ZoomMs / large.ZoomMs);
    // Nor may the grid's lines: they cost what the painted part holds, whatever the picture's size.
    std::printf("ratio view-grid drag 8192-vs-512 %.3f\n", largeGrid.DragMs / smallGrid.DragMs);
    std::printf("ratio view-grid zoom 8192-vs-512 %.3f\n", largeGrid.ZoomMs / smallGrid.ZoomMs);
    for (const TPreviewSubject* subject : {&smallPreview, &largePreview}) {
        std::printf("%5d x %-5d alpha  preview frame of a %d x %d cell at 2x %7.3f ms\n", subject->Side,
                    subject->Side, kPreviewCell, kPreviewCell, subject->FrameMs);
    }
    // A frame touches its cell only, never the whole picture.
    std::printf("ratio preview-frame 8192-vs-512 %.3f\n", largePreview.FrameMs / smallPreview.FrameMs);
    // Painting a sheet fitted whole reads one picture pixel of each display pixel, whatever the sheet
    // holds; far apart in memory on the large sheet, so that read costs more than a near one.
    QSize smallFitted;
    QSize largeFitted;
    const double smallFitMs = FittedPaintMs(kSmallSide, smallFitted);
    const double largeFitMs = FittedPaintMs(kLargeSide, largeFitted);
    std::printf("fitted whole: %d x %d as %d x %d painted in %.3f ms, %d x %d as %d x %d in %.3f ms\n",
                kSmallSide, kSmallSide, smallFitted.width(), smallFitted.height(), smallFitMs, kLargeSide,
                kLargeSide, largeFitted.width(), largeFitted.height(), largeFitMs);
    return 0;
}
