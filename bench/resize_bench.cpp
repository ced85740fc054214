// Resizing the canvas of a large picture as the canvas-size dialog does it: an 8192 x 8192 picture
// stretched to 16384 x 8192 (with and without alpha) and kept unstretched on the larger canvas, with
// the time and the peak memory above the start, against a plain copy of a picture of the new size.
#include <atomic>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "AlphaPlane.h"
#include "PeakMemory.h"
#include "Picture.h"
#include "TextTable.h"
#include "Timing.h"

namespace {

constexpr int kSide = 8192;
constexpr int kNewWidth = 16384;
constexpr int kNewHeight = 8192;
constexpr int kRounds = 5;

// Every row different, so that no step can get away with copying one row.
TPicture SourcePicture(bool alpha) {
    TBitmap pixels(kSide, kSide, pf24bit);
    TBitmap plane = alpha ? NewAlphaPlane(kSide, kSide, kAlphaOpaque) : TBitmap();
    for (int y = 0; y < kSide; ++y) {
        uint8_t* row = pixels.ScanLine(y);
        for (int i = 0; i < pixels.RowBytes(); ++i) {
            row[i] = uint8_t(i * 7 + y);
        }
        if (alpha) {
            std::memset(plane.ScanLine(y), y & 0xFF, size_t(kSide));
        }
    }
    return TPicture(std::move(pixels), std::move(plane));
}

struct TCase {
    std::string Name;
    bool Alpha;
    bool Stretch;
};

double PeakMiB(const std::function<void()>& step) { return double(PeakBytesOf(step)) / kBytesPerMiB; }

double PictureMiB(const TPicture& picture) {
    double bytes = double(picture.Pixels().RowBytes()) * picture.Height();
    if (picture.HasAlpha()) {
        bytes += double(picture.Alpha().RowBytes()) * picture.Height();
    }
    return bytes / kBytesPerMiB;
}

}  // namespace

int main() {
    ReturnLargeBlocksToSystem();
    const TCase cases[] = {
        {"24-bit, stretched", false, true},
        {"24-bit with alpha, stretched", true, true},
        {"24-bit, kept at the top-left", false, false},
    };
    TextTable table({"8192 x 8192 to 16384 x 8192", "CPU ms", "wall ms", "peak MiB", "new picture MiB"});
    std::vector<std::string> ratios;
    for (const TCase& c : cases) {
        std::cerr << "  " << c.Name << "\n";
        const TPicture source = SourcePicture(c.Alpha);
        std::atomic<int> told = 0;
        const TPercentProgress progress = [&](int percent) {
            told.store(percent, std::memory_order_relaxed);
        };
        // The least a resize can cost: writing a picture of the new size once.
        const TPicture made = source.Resized(kNewWidth, kNewHeight, c.Stretch, progress);
        std::optional<TPicture> written;
        const std::vector<TimingMedians> times = MeasureInterleaved(
            kRounds, {{[&] { written = source.Resized(kNewWidth, kNewHeight, c.Stretch, progress); },
                       [&] { written.reset(); }},
                      {[&] { written = made; }, [&] { written.reset(); }}});
        const double peak =
            PeakMiB([&] { written = source.Resized(kNewWidth, kNewHeight, c.Stretch, progress); });
        written.reset();
        const double newMiB = PictureMiB(made);
        const double copyMs = times[1].CpuMs;
        table.AddRow(
            {c.Name, Fixed(times[0].CpuMs, 1), Fixed(times[0].WallMs, 1), Fixed(peak, 1), Fixed(newMiB, 1)});
        ratios.push_back("ratio resize 8192-to-16384x8192 " + std::string(c.Alpha ? "alpha " : "") +
                         (c.Stretch ? "stretched" : "kept") + " vs-copy " +
                         Fixed(times[0].CpuMs / copyMs, 3));
    }
    std::cout << "Canvas resize (medians of " << kRounds
              << "; peak resident memory above the start, the source picture already held)\n";
    table.Print(std::cout);
    std::cout << '\n';
    for (const std::string& ratio : ratios) {
        std::cout << ratio << '\n';
    }
    return 0;
}
