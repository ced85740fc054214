/*
 * Rebuilds a sheet from cell files. JoinCells sizes the sheet from like or from the grid, then
 * reads and size-checks every cell file in parallel into one slot per grid index. After that it
 * chooses one pixel form for the sheet and draws the pieces into it on one thread. DeclaredSize
 * lets a header be checked against its cell before the decoder allocates anything, and Holds,
 * BlankSheet and Widened decide whether the sheet keeps the pieces' format and palette or becomes
 * 24-bit.
 */
#include "SheetJoin.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include "AlphaPlane.h"
#include "ParallelFor.h"
#include "PictureFiles.h"
#include "ViewGeometry.h"

namespace {

// Whether a file has the name; only a regular file is read as a cell (a pipe could wait forever).
bool IsFile(const std::string& path) {
    struct stat status {};
    // A missing name and a folder count as absent cells; any other entry that is not a regular
    // file is an error rather than a gap.
    if (stat(path.c_str(), &status) != 0 || S_ISDIR(status.st_mode)) {
        return false;
    }
    if (!S_ISREG(status.st_mode)) {
        throw Exception(USER_TEXT("SheetJoin", "%1: it is not a regular file").Arg(path));
    }
    return true;
}

uint32_t BigEndian32(const uint8_t* bytes) {
    return uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
}

int32_t LittleEndian32(const uint8_t* bytes) {
    return int32_t(uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
                   uint32_t(bytes[3]) << 24);
}

// The picture size a cell file's header declares, read before the file is decoded, so that a small
// file declaring a huge picture is refused before memory is taken for it; nothing when the header
// is not one the check knows (the decoder then judges the file).
std::optional<std::pair<int64_t, int64_t>> DeclaredSize(const std::string& path) {
    constexpr size_t kHeaderBytes = 26;
    uint8_t header[kHeaderBytes] = {};
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return std::nullopt;
    }
    // got may be short for a small file; each branch below checks got before using its bytes, and
    // the zero-filled header keeps the 'BM' test defined on a short read.
    const size_t got = std::fread(header, 1, kHeaderBytes, file);
    std::fclose(file);
    static constexpr uint8_t kPngStart[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n',
                                            0,    0,   0,   13,  'I',  'H',  'D',  'R'};
    // PNG: the signature and the IHDR chunk's length and type, then width and height as big-endian
    // 32-bit values at bytes 16 and 20.
    if (got >= 24 && std::memcmp(header, kPngStart, sizeof kPngStart) == 0) {
        return std::pair<int64_t, int64_t>(BigEndian32(header + 16), BigEndian32(header + 20));
    }
    const int32_t infoSize = got >= 18 ? LittleEndian32(header + 14) : 0;
    // BMP with an info header of 40 bytes or more: little-endian 32-bit width and height at bytes
    // 18 and 22; a negative height marks top-down rows, so its magnitude is taken.
    if (header[0] == 'B' && header[1] == 'M' && got >= 26 && infoSize >= 40) {
        const int64_t height = LittleEndian32(header + 22);
        return std::pair<int64_t, int64_t>(LittleEndian32(header + 18), height < 0 ? -height : height);
    }
    // BMP with a 12-byte core header: 16-bit little-endian width and height at bytes 18 and 20.
    if (header[0] == 'B' && header[1] == 'M' && got >= 22 && infoSize == 12) {
        return std::pair<int64_t, int64_t>(header[18] | header[19] << 8, header[20] | header[21] << 8);
    }
    return std::nullopt;
}

std::string SizeText(int64_t width, int64_t height) {
    return std::to_string(width) + " x " + std::to_string(height);
}

TPicture ReadCell(const std::string& path) {
    try {
        return ReadPictureOfKind(CellFormatOfName(path).value_or(kDefaultCellFormat), path);
    } catch (const EStreamError&) {
        // Stream errors pass through unchanged; any other decoder error gets the file's path put
        // in front of its message.
        throw;
    } catch (const std::exception& error) {
        throw Exception(USER_TEXT("CellFile", "%1: %2").Arg(path).Arg(MessageOf(error)));
    }
}

// The extent of count whole cells along an axis, from a non-negative offset.
int64_t WholeExtent(int offset, int cell, int spacing, int64_t count) {
    if (offset < 0) {
        throw Exception(USER_TEXT("SheetJoin", "a sheet of whole cells needs offsets of 0 or more"));
    }
    // For example, offset 2, cell 16, spacing 1 and 3 cells give 2 + 48 + 2 = 52 pixels.
    return count <= 0 ? 0 : offset + count * cell + (count - 1) * spacing;
}

bool SameForm(const TBitmap& a, const TBitmap& b) {
    return a.PixelFormat() == b.PixelFormat() && a.Palette() == b.Palette();
}

// Whether sheet's pixel format holds every colour of piece: its own form, or 8 bits a channel.
bool Holds(const TBitmap& sheet, const TBitmap& piece) {
    const TPixelFormat format = sheet.PixelFormat();
    // A 24-bit, 32-bit or device sheet takes any piece's colours; any other sheet takes only
    // pieces of its exact format and palette.
    return SameForm(sheet, piece) || format == pf24bit || format == pf32bit || format == pfDevice;
}

void CheckSheetSize(int64_t width, int64_t height) {
    if (width > kMaxGridCoordinate || height > kMaxGridCoordinate || width * height > kMaxPicturePixels) {
        throw Exception(
            USER_TEXT("SheetJoin", "the sheet would be %1 x %2 pixels, more than a picture may hold")
                .Arg(std::to_string(width))
                .Arg(std::to_string(height)));
    }
}

// A blank sheet of the given size, pixel format and palette: white, or transparent in the form
// transparent pieces share (their one transparent colour, or else alpha).
TPicture BlankSheet(int64_t width, int64_t height, const TBitmap& form,
                    const std::vector<std::optional<TPicture>>& pieces) {
    bool alpha = false;
    TColor keyed = clNone;
    for (const std::optional<TPicture>& piece : pieces) {
        if (!piece || !piece->HasTransparency()) {
            continue;
        }
        const TColor color = piece->TransparentColor();
        // alpha turns on as soon as a transparent piece has an alpha plane or two keyed pieces use
        // different colours; keyed ends up holding the last piece's colour.
        alpha = alpha || piece->HasAlpha() || (keyed != clNone && keyed != color);
        keyed = color;
    }
    TBitmap pixels(0, 0, form.PixelFormat());
    pixels.SetPalette(form.Palette());
    pixels.SetSize(int(width), int(height));
    if (alpha) {
        return TPicture(std::move(pixels), NewAlphaPlane(int(width), int(height), kAlphaTransparent));
    }
    // All transparent pieces share this one colour: the sheet is filled with it and keyed on it,
    // so cells without a file come out transparent.
    if (keyed != clNone) {
        pixels.SetTransparent(true);
        pixels.SetTransparentColor(keyed);
        pixels.FillRect(Rect(0, 0, int(width), int(height)), keyed);
    }
    return TPicture(std::move(pixels));
}

// The sheet as 24-bit pixels, its transparency kept.
TPicture Widened(const TPicture& sheet) {
    TBitmap pixels = sheet.Pixels();
    // The pixels are raised to 24-bit so that pieces of other forms can be drawn in by conversion;
    // the alpha plane is carried over.
    pixels.SetPixelFormat(pf24bit);
    return TPicture(std::move(pixels), sheet.Alpha());
}

}  // namespace

TJoinResult JoinCells(const TJoinOptions& options, const TPicture* like) {
    const TCellNameTemplate names(options.NameTemplate);
    if (!IsValidSheetGrid(options.Grid)) {
        throw Exception(USER_TEXT("SheetGrid", "the grid's cell size, offset or spacing is out of range"));
    }
    const TSheetGrid& grid = options.Grid;
    // With like, the sheet keeps like's size, so the grid may leave partial cells at the edges;
    // without it, the sheet is exactly the requested whole cells.
    const int64_t width = like != nullptr
                              ? like->Width()
                              : WholeExtent(grid.OffsetX, grid.CellWd, grid.SpacingX, options.Columns);
    const int64_t height = like != nullptr
                               ? like->Height()
                               : WholeExtent(grid.OffsetY, grid.CellHt, grid.SpacingY, options.Rows);
    CheckSheetSize(width, height);
    const TSheetLayout layout(grid, int(width), int(height));
    if (layout.CellCount() > kMaxCellFiles) {
        throw Exception(USER_TEXT("SheetJoin", "the grid has %1 cells; at most %2 files are joined at once")
                            .Arg(std::to_string(layout.CellCount()))
                            .Arg(std::to_string(kMaxCellFiles)));
    }
    const std::string folder = options.Folder.ends_with('/') ? options.Folder : options.Folder + "/";

    // Every cell file is read first, on every core.
    std::vector<std::optional<TPicture>> pieces(size_t(layout.CellCount()));
    // Each task writes only its own slot of pieces, so the vector needs no lock; a missing file
    // leaves its slot empty, and an exception stops the remaining reads and is rethrown by
    // ParallelFor.
    ParallelFor(layout.CellCount(), [&](int64_t index) {
        const int64_t row = index / layout.Columns();
        const int64_t column = index % layout.Columns();
        const std::string name = names.Format({options.SheetName, row, column, index});
        const std::string path =
            folder + (CellFormatOfName(name) ? name : name + PictureFileExtension(kDefaultCellFormat));
        if (!IsFile(path)) {
            return;
        }
        const TRect cell = layout.CellRect(row, column);
        const TRect inside = layout.CellInside(row, column);
        // A picture may hold the whole cell or only its part inside the sheet: at the right edge,
        // a 16 x 16 cell with 10 columns inside accepts 16 x 16 or 10 x 16.
        const auto fits = [&](int64_t pieceWidth, int64_t pieceHeight) {
            return (pieceWidth == cell.Width() && pieceHeight == cell.Height()) ||
                   (pieceWidth == inside.Width() && pieceHeight == inside.Height());
        };
        const auto refuse = [&](int64_t pieceWidth, int64_t pieceHeight) {
            TUserText mismatch =
                inside == cell
                    ? USER_TEXT("SheetJoin", "%1: the picture is %2 pixels; the cell is %3")
                    : USER_TEXT("SheetJoin",
                                "%1: the picture is %2 pixels; the cell is %3 (%4 inside the sheet)");
            mismatch.Arg(path)
                .Arg(SizeText(pieceWidth, pieceHeight))
                .Arg(SizeText(cell.Width(), cell.Height()));
            if (inside != cell) {
                mismatch.Arg(SizeText(inside.Width(), inside.Height()));
            }
            throw Exception(std::move(mismatch));
        };
        // The declared size is refused before any decoding; the decoded size is checked again
        // because the header check knows only the PNG and BMP headers above.
        if (const auto declared = DeclaredSize(path); declared && !fits(declared->first, declared->second)) {
            refuse(declared->first, declared->second);
        }
        TPicture piece = ReadCell(path);
        if (!fits(piece.Width(), piece.Height())) {
            refuse(piece.Width(), piece.Height());
        }
        pieces[size_t(index)] = std::move(piece);
    });

    TJoinResult result;
    const TPicture* first = nullptr;
    bool oneForm = true;
    for (const std::optional<TPicture>& piece : pieces) {
        if (!piece) {
            ++result.Missing;
            continue;
        }
        ++result.Placed;
        first = first != nullptr ? first : &*piece;
        // Each piece is compared with like's pixels, or else with the first piece found; one piece
        // the target cannot hold turns oneForm off for the whole sheet.
        oneForm = oneForm && Holds(like != nullptr ? like->Pixels() : first->Pixels(), piece->Pixels());
    }
    // Finding no file is an error even with like, so a wrong folder or template never returns a
    // plain copy.
    if (first == nullptr) {
        throw Exception(USER_TEXT("SheetJoin", "no cell file in \"%1\" has a name of the template \"%2\"")
                            .Arg(options.Folder)
                            .Arg(options.NameTemplate));
    }
    if (like != nullptr) {
        result.Sheet = oneForm ? *like : Widened(*like);
    } else {
        result.Sheet = BlankSheet(width, height, oneForm ? first->Pixels() : TBitmap(0, 0, pf24bit), pieces);
    }

    for (int64_t index = 0; index < layout.CellCount(); ++index) {
        const std::optional<TPicture>& piece = pieces[size_t(index)];
        if (!piece) {
            continue;
        }
        const int64_t row = index / layout.Columns();
        const int64_t column = index % layout.Columns();
        const TRect cell = layout.CellRect(row, column);
        const TRect inside = layout.CellInside(row, column);
        // The read pass allowed only these two sizes: the full cell goes at the cell, anything
        // else at its inside part.
        const TRect at = piece->Width() == cell.Width() && piece->Height() == cell.Height() ? cell : inside;
        TPicture& sheet = result.Sheet;
        // A piece in the sheet's own form goes back pixel for pixel; any other is converted.
        if (oneForm && !sheet.HasAlpha() && !piece->HasAlpha() &&
            piece->TransparentColor() == sheet.TransparentColor()) {
            sheet.PutBack(*piece, at.Left, at.Top);
        } else {
            sheet.StretchDraw(Rect(at.Left, at.Top, at.Right, at.Bottom), *piece);
        }
    }
    return result;
}
