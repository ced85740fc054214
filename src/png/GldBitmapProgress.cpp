/*
 * Turns a codec's percent into a progress stage and passes both to the bitmap's progress event;
 * with no handler attached nothing is computed or sent.
 */
#include "GldBitmapProgress.h"

namespace {
constexpr int kStartPercent = 0;
constexpr int kEndPercent = 100;

TProgressStage StageOf(int percent) {
    if (percent == kStartPercent) {
        return TProgressStage::psStarting;
    }
    // A negative percent such as -5 fails the 1..99 test as well, so it lands in the ending stage
    // and is reported as 100, like 150 would be.
    return percent > kStartPercent && percent < kEndPercent ? TProgressStage::psRunning
                                                            : TProgressStage::psEnding;
}
}  // namespace

void ReportBitmapProgress(TBitmap& bitmap, int percent, const std::string& message) {
    if (!bitmap.OnProgress) {
        return;
    }
    const TProgressStage stage = StageOf(percent);
    const int reported = stage == TProgressStage::psEnding ? kEndPercent : percent;
    bitmap.Progress(stage, reported, false, Rect(0, 0, 0, 0), message);
}
