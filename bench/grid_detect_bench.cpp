// Detecting the grid of a 2048 x 2048 sheet with alpha against reading the sheet's PNG file: finding
// the grid must cost well under reading the picture. Prints the times and the ratio line.
#include <algorithm>
#include <cstdio>
#include <optional>
#include <random>
#include <vector>

#include "AlphaPlane.h"
#include "GridDetect.h"
#include "MemoryStream.h"
#include "PictureFiles.h"
#include "Timing.h"

namespace {

constexpr int kSide = 2048;
constexpr int kCell = 64;
constexpr int kRounds = 15;

// Sprites on a transparent background, one per cell, clear of the cell's edges: shaded parts with a
// dark outline, as pixel art is drawn.
TPicture MakeSheet() {
    TBitmap pixels(kSide, kSide, pf32bit);
    TBitmap alpha = NewAlphaPlane(kSide, kSide, kAlphaTransparent);
    std::mt19937 random(1);
    auto uniform = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    for (int top = 0; top < kSide; top += kCell) {
        for (int left = 0; left < kSide; left += kCell) {
            for (int part = 0; part < 6; ++part) {
                const int w = uniform(8, 40);
                const int h = uniform(8, 40);
                const int x = left + uniform(4, kCell - 4 - w);
                const int y = top + uniform(4, kCell - 4 - h);
                const int red = uniform(64, 191);
                const int green = uniform(64, 191);
                const int blue = uniform(64, 191);
                for (int py = y; py < y + h; ++py) {
                    for (int px = x; px < x + w; ++px) {
                        const bool outline = py == y || px == x || py == y + h - 1 || px == x + w - 1;
                        const int shade =
                            outline ? -60 : (py - y) * 48 / h - (px - x) * 24 / w + ((px ^ py) & 1) * 6;
                        pixels.SetPixel(
                            px, py,
                            TColor(std::clamp(red + shade, 0, 255) | std::clamp(green + shade, 0, 255) << 8 |
                                   std::clamp(blue + shade, 0, 255) << 16));
                        alpha.ScanLine(py)[px] = kAlphaOpaque;
                    }
                }
            }
        }
    }
    return TPicture(std::move(pixels), std::move(alpha));
}

}  // namespace

int main() {
    const TPicture sheet = MakeSheet();
    TMemoryStream file;
    WritePngPicture(sheet, file);
    std::optional<TSheetGrid> found;
    const std::vector<TimingMedians> medians =
        MeasureInterleaved(kRounds, {{[&] {
                                          file.SetPosition(0);
                                          ReadPngPicture(file);
                                      },
                                      [] {}},
                                     {[&] { found = DetectSheetGrid(sheet); }, [] {}}});
    const bool right = found && found->CellWd == kCell && found->CellHt == kCell;
    std::printf("%d x %d sheet with alpha, %d x %d cells | PNG read %8.2f ms | grid found %8.2f ms (%s)\n",
                kSide, kSide, kCell, kCell, medians[0].CpuMs, medians[1].CpuMs, right ? "right" : "WRONG");
    std::printf("ratio grid-detect 2048 decode %.3f\n", medians[1].CpuMs / medians[0].CpuMs);
    return right ? 0 : 1;
}
