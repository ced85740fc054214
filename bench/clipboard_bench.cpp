// The clipboard's costs on a small and a very large picture with alpha: copying a 32 x 32 cell and
// pasting it back (one undo step, undone) must not grow with the picture; the PNG that other programs
// receive is made by our writer, timed against Qt's own PNG writer on the same piece. Runs without a
// display; prints the times and the ratio lines.
#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <cstdio>
#include <memory>
#include <tuple>
#include <vector>

#include "AlphaPlane.h"
#include "BitmapImage.h"
#include "EditedPicture.h"
#include "PictureClipboard.h"
#include "Timing.h"

namespace {

constexpr int kCell = 32;
constexpr int kCellsPerRound = 100;
constexpr int kRounds = 21;
constexpr int kPngRounds = 7;
constexpr int kSmallSide = 512;
constexpr int kLargeSide = 8192;
constexpr int kPieceSide = 1024;

// Every pixel's colour and opacity differ from its neighbours'.
TPicture PatternPicture(int side) {
    TBitmap pixels(side, side, pf24bit);
    TBitmap alpha = NewAlphaPlane(side, side, kAlphaOpaque);
    for (int y = 0; y < side; ++y) {
        uint8_t* row = pixels.ScanLine(y);
        for (int i = 0; i < pixels.RowBytes(); ++i) {
            row[i] = uint8_t(i * 7 + y * 13);
        }
        uint8_t* plane = alpha.ScanLine(y);
        for (int x = 0; x < side; ++x) {
            plane[x] = uint8_t(x * 5 + y * 3);
        }
    }
    return TPicture(std::move(pixels), std::move(alpha));
}

std::unique_ptr<TEditedPicture> OpenPicture(int side) {
    auto edited = std::make_unique<TEditedPicture>();
    edited->Open(PatternPicture(side));
    return edited;
}

TRect CellAt(int i, int side) {
    const int x = int((int64_t(i) * 7919) % (side - kCell));
    const int y = int((int64_t(i) * 104729) % (side - kCell));
    return Rect(x, y, x + kCell, y + kCell);
}

// Cells spread over the whole picture, each copied to the clipboard.
void CopyCells(const TEditedPicture& edited, int side) {
    for (int i = 0; i < kCellsPerRound; ++i) {
        PutPictureOnClipboard(edited.CopyRect(CellAt(i, side)));
    }
}

// The clipboard's cell pasted into cells spread over the picture, each paste undone.
void PasteCells(TEditedPicture& edited, int side) {
    for (int i = 0; i < kCellsPerRound; ++i) {
        edited.StretchDraw(CellAt(i + 1, side), ReadClipboardPicture().Picture);
        edited.Undo();
    }
}

double PerCellUs(const TimingMedians& medians) { return medians.CpuMs * 1000.0 / kCellsPerRound; }

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);

    const std::unique_ptr<TEditedPicture> small = OpenPicture(kSmallSide);
    const std::unique_ptr<TEditedPicture> large = OpenPicture(kLargeSide);
    PutPictureOnClipboard(small->CopyRect(CellAt(0, kSmallSide)));
    const std::vector<TimingMedians> cells =
        MeasureInterleaved(kRounds, {{[&] { CopyCells(*small, kSmallSide); }, [] {}},
                                     {[&] { CopyCells(*large, kLargeSide); }, [] {}},
                                     {[&] { PasteCells(*small, kSmallSide); }, [] {}},
                                     {[&] { PasteCells(*large, kLargeSide); }, [] {}}});

    // What another program receives when it asks for PNG: ours, and Qt's writer on the same piece.
    const TPicture piece = large->CopyRect(Rect(0, 0, kPieceSide, kPieceSide));
    const QImage pieceImage = PictureToQImage(piece);
    qsizetype ourBytes = 0;
    qsizetype qtBytes = 0;
    const std::vector<TimingMedians> png = MeasureInterleaved(
        kPngRounds, {{[&] { ourBytes = TPictureMimeData(piece).data("image/png").size(); }, [] {}},
                     {[&] {
                          QByteArray bytes;
                          QBuffer buffer(&bytes);
                          buffer.open(QIODevice::WriteOnly);
                          pieceImage.save(&buffer, "PNG");
                          qtBytes = bytes.size();
                      },
                      [] {}}});

    for (const auto& [side, copy, paste] :
         {std::tuple{kSmallSide, cells[0], cells[2]}, std::tuple{kLargeSide, cells[1], cells[3]}}) {
        std::printf(
            "%5d x %-5d picture with alpha | 32 x 32 cell copied %7.2f us | pasted and undone %7.2f us\n",
            side, side, PerCellUs(copy), PerCellUs(paste));
    }
    std::printf(
        "%d x %d piece with alpha as PNG for another program | ours %8.1f ms %9lld bytes | Qt %8.1f ms "
        "%9lld bytes\n",
        kPieceSide, kPieceSide, png[0].CpuMs, static_cast<long long>(ourBytes), png[1].CpuMs,
        static_cast<long long>(qtBytes));
    std::printf("ratio copy 32x32 8192-vs-512 %.3f\n", PerCellUs(cells[1]) / PerCellUs(cells[0]));
    std::printf("ratio paste 32x32 8192-vs-512 %.3f\n", PerCellUs(cells[3]) / PerCellUs(cells[2]));
    std::printf("ratio 1024x1024-alpha clipboard-png qt %.3f\n", png[0].CpuMs / png[1].CpuMs);
    return 0;
}
