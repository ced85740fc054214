#include "BmpRleDecoder.h"

#include <algorithm>
#include <string>

#include "Bitmap.h"
#include "Exception.h"
#include "PixelAccess.h"

namespace {

constexpr uint8_t kEscape = 0;
constexpr uint8_t kEndOfLine = 0;
constexpr uint8_t kEndOfBitmap = 1;
constexpr uint8_t kDelta = 2;

// A place in the picture in file order: file rows from the first, pixels from the left.
struct TRlePlace {
    int Row = 0;
    int X = 0;
};

class TRleDecoder {
public:
    TRleDecoder(const std::vector<uint8_t>& data, int bits, bool topDown, TBitmap& bitmap)
        : data_(data), bits_(bits), topDown_(topDown), bitmap_(bitmap) {}

    void Run() {
        while (Available(2)) {
            const uint8_t count = data_[pos_];
            const uint8_t value = data_[pos_ + 1];
            pos_ += 2;
            if (count != kEscape) {
                Encoded(count, value);
            } else if (value == kEndOfLine) {
                x_ = 0;
                row_ = std::min(row_ + 1, bitmap_.Height());  // extra line ends change nothing
            } else if (value == kEndOfBitmap) {
                break;
            } else if (value == kDelta) {
                Delta();
            } else {
                Absolute(value);
            }
        }
        // Pixels the data skipped or never reached stay white.
        SkipTo({bitmap_.Height(), 0});
        for (const auto& [from, to] : skippedRows_) {
            Whiten(from, to);
        }
    }

private:
    bool Available(size_t n) const { return data_.size() - pos_ >= n; }

    // message: what is wrong, its last two places taking the row and the byte where it was found.
    [[noreturn]] void Fail(TUserText message) const {
        throw EInvalidGraphic(std::move(message).Arg(std::to_string(row_)).Arg(std::to_string(pos_)));
    }

    int BitmapRow(int row) const { return topDown_ ? row : bitmap_.Height() - 1 - row; }

    // The pixels from `filled_` up to `to` were skipped. Within one row they are whitened at once,
    // since that row is being written anyway; a skip across rows is whitened when the data ended
    // well, so that a file that fails costs memory only for the rows it wrote.
    void SkipTo(const TRlePlace& to) {
        if (to.Row == filled_.Row) {
            bitmap_.WhitenPixels(BitmapRow(to.Row), filled_.X, to.X);
        } else {
            skippedRows_.emplace_back(filled_, to);
        }
    }

    void Whiten(const TRlePlace& from, const TRlePlace& to) {
        const int height = bitmap_.Height();
        if (from.Row < height) {
            bitmap_.WhitenPixels(BitmapRow(from.Row), from.X, bitmap_.Width());
        }
        const int first = from.Row + 1;
        const int end = std::min(to.Row, height);
        if (first < end) {
            if (topDown_) {
                bitmap_.WhitenRows(first, end);
            } else {
                bitmap_.WhitenRows(height - end, height - first);
            }
        }
        if (to.Row < height) {
            bitmap_.WhitenPixels(BitmapRow(to.Row), 0, to.X);
        }
    }

    // Where count pixels will go; the run must stay inside the current row of the picture.
    uint8_t* RowFor(int count) {
        if (row_ >= bitmap_.Height()) {
            Fail(USER_TEXT("BmpFile", "Invalid BMP RLE data: pixels past the last row (row %1, byte %2)"));
        }
        if (count > bitmap_.Width() - x_) {
            Fail(USER_TEXT("BmpFile",
                           "Invalid BMP RLE data: run of %1 pixels past the end of the row (row %2, byte %3)")
                     .Arg(std::to_string(count)));
        }
        SkipTo({row_, x_});
        filled_ = {row_, x_ + count};
        return bitmap_.ScanLine(BitmapRow(row_));
    }

    // RLE4 runs alternate the two nibbles of value; RLE8 repeats the byte.
    void Encoded(int count, uint8_t value) {
        uint8_t* row = RowFor(count);
        for (int i = 0; i < count; ++i) {
            const uint32_t index = bits_ == 8 ? value : (i % 2 == 0 ? value >> 4 : value & 0x0F);
            SetRawPixel(row, bits_, x_ + i, index);
        }
        x_ += count;
    }

    void Absolute(int count) {
        const size_t bytes = bits_ == 8 ? size_t(count) : size_t(count + 1) / 2;
        const size_t padded = bytes + bytes % 2;  // absolute runs end on a 16-bit boundary
        if (!Available(bytes)) {
            Fail(USER_TEXT("BmpFile",
                           "Invalid BMP RLE data: absolute run past the end of the data (row %1, byte %2)"));
        }
        uint8_t* row = RowFor(count);
        const uint8_t* source = data_.data() + pos_;
        for (int i = 0; i < count; ++i) {
            const uint32_t index =
                bits_ == 8 ? source[i] : (i % 2 == 0 ? source[i / 2] >> 4 : source[i / 2] & 0x0F);
            SetRawPixel(row, bits_, x_ + i, index);
        }
        x_ += count;
        pos_ += Available(padded) ? padded : bytes;
    }

    void Delta() {
        if (!Available(2)) {
            Fail(USER_TEXT("BmpFile",
                           "Invalid BMP RLE data: delta past the end of the data (row %1, byte %2)"));
        }
        const int dx = data_[pos_];
        const int dy = data_[pos_ + 1];
        pos_ += 2;
        if (dx > bitmap_.Width() - x_ || dy > bitmap_.Height() - row_) {
            Fail(USER_TEXT("BmpFile",
                           "Invalid BMP RLE data: delta moves outside the picture (row %1, byte %2)"));
        }
        x_ += dx;
        row_ += dy;
    }

    const std::vector<uint8_t>& data_;
    const int bits_;
    const bool topDown_;
    TBitmap& bitmap_;
    size_t pos_ = 0;
    int x_ = 0;
    int row_ = 0;
    // Where the last run ended: everything before it is written or whitened.
    TRlePlace filled_;
    std::vector<std::pair<TRlePlace, TRlePlace>> skippedRows_;
};

}  // namespace

void DecodeBmpRle(const std::vector<uint8_t>& data, int bits, bool topDown, TBitmap& bitmap) {
    TRleDecoder(data, bits, topDown, bitmap).Run();
}
