// tessard-png: the PNG graphic object on the command line, for scripts and for testing the codec
// from outside, and a sheet sliced into cell files and joined back. Every picture goes through
// TVAROVE and the BMP codec.
#include <malloc.h>

#include <cstdio>
#include <functional>
#include <iostream>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "AtomicFile.h"
#include "Bitmap.h"
#include "Exception.h"
#include "FileOps.h"
#include "GridDetect.h"
#include "PictureFileKind.h"
#include "PictureFiles.h"
#include "PngFileExtras.h"
#include "SheetAtlas.h"
#include "SheetDataFiles.h"
#include "SheetJoin.h"
#include "SheetSlice.h"
#include "TessardPngOptions.h"
#include "TiledTileset.h"
#include "Varove.h"

namespace {

constexpr int kExitSuccess = 0;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;
// Freed memory up to this much stays with the process (see main).
constexpr int kKeptFreeMemory = 64 << 20;

// Codec and bitmap errors do not name the file; stream errors already do.
void WithFileName(const std::string& path, const std::function<void()>& action) {
    try {
        action();
    } catch (const EStreamError&) {
        throw;
    } catch (const Exception& error) {
        throw Exception(path + ": " + error.what());
    }
}

// A file whose data ended (or stopped) before any image data decodes to nothing: no success.
void LoadPicture(TVAROVE& png, const std::string& path) {
    WithFileName(path, [&] { png.LoadFromFile(path); });
    if (png.Empty()) {
        throw Exception(path + ": the file holds no picture");
    }
}

std::string Hex(uint32_t value, int digits) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%0*X", digits, value);
    return text;
}

std::string ColorText(TColor color) { return color == clNone ? "-1" : Hex(uint32_t(color), 8); }

// One line per value: control characters and backslashes escaped.
std::string Escaped(const std::string& text) {
    std::string result;
    for (const char c : text) {
        if (c == '\\') {
            result += "\\\\";
        } else if (c == '\r') {
            result += "\\r";
        } else if (c == '\n') {
            result += "\\n";
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char code[8];
            std::snprintf(code, sizeof code, "\\x%02X", static_cast<unsigned char>(c));
            result += code;
        } else {
            result += c;
        }
    }
    return result;
}

std::string PixelFormatName(TPixelFormat format) {
    static const char* const kNames[] = {"pfDevice", "pf1bit",  "pf4bit",  "pf8bit",  "pf15bit",
                                         "pf16bit",  "pf24bit", "pf32bit", "pfCustom"};
    return kNames[format];
}

std::string TimeText(const TPNGTime& time) {
    char text[32];
    std::snprintf(text, sizeof text, "%04u-%02u-%02uT%02u:%02u:%02u", unsigned(time.Year),
                  unsigned(time.Month), unsigned(time.Day), unsigned(time.Hour), unsigned(time.Minute),
                  unsigned(time.Second));
    return text;
}

std::string ChrmText(const TPNGChromaticities& c) {
    std::string text;
    for (const uint32_t value : {c.WhiteX, c.WhiteY, c.RedX, c.RedY, c.GreenX, c.GreenY, c.BlueX, c.BlueY}) {
        if (!text.empty()) text += ',';
        text += std::to_string(value);
    }
    return text;
}

std::string GIFExtText(const TPNGGIFExtension& ext) {
    const int delay = (ext.DelayTime[0] << 8) | ext.DelayTime[1];
    return "disposal=" + std::to_string(ext.DisposalMethod) +
           ",user_input=" + std::to_string(ext.UserInputFlag) + ",delay=" + std::to_string(delay);
}

std::string UnitText(TVAROVEUnitSpecifier unit) {
    switch (unit) {
        case gpuMeter:
            return "meter";
        case gpuInch:
            return "inch";
        case gpuAspect:
            break;
    }
    return "aspect";
}

// The file's own colour type in a word.
std::string ColorTypeName(int colorType) {
    switch (colorType) {
        case 0:
            return "grey";
        case 2:
            return "rgb";
        case 3:
            return "palette";
        case 4:
            return "grey_alpha";
        case 6:
            return "rgba";
        default:
            return "unknown";
    }
}

// How the file marks its transparent pixels: an alpha channel, a tRNS table of the palette, one
// transparent colour, or not at all.
std::string TransparencyText(const TVAROVE& png, int colorType) {
    if (colorType == 4 || colorType == 6) return "alpha";
    const bool marked = png.HasAlpha || png.TransColor() != clNone;
    if (colorType == 3) return marked ? "palette" : "none";
    return marked ? "color" : "none";
}

void RunInfo(const TToolOptions& options) {
    TVAROVE png;
    LoadPicture(png, options.Input);
    TPngFileExtras header;
    FindLostPngChunks(options.Input, header);
    const TBitmap& picture = *png.GetImage();
    std::cout << "width: " << picture.Width() << '\n'
              << "height: " << picture.Height() << '\n'
              << "bit_count: " << png.BitCount() << '\n'
              << "pixel_format: " << PixelFormatName(picture.PixelFormat()) << '\n'
              << "has_alpha: " << (png.HasAlpha ? "true" : "false") << '\n'
              << "grayscale: " << (png.GrayScale ? "true" : "false") << '\n'
              << "interlace: " << (png.InterlaceType == gptAdam7 ? "adam7" : "none") << '\n'
              << "comment: " << Escaped(png.Comment) << '\n'
              << "background: " << ColorText(png.BGColor) << '\n'
              << "transparent: " << ColorText(png.TransColor()) << '\n'
              << "gamma: " << png.Gamma << '\n'
              << "unit: " << UnitText(png.UnitSpecifier) << '\n'
              << "ppu_x: " << png.PixelsPerUnitX << '\n'
              << "ppu_y: " << png.PixelsPerUnitY << '\n'
              << "significant_bits: " << Hex(uint32_t(png.SignificantBits), 8) << '\n'
              << "time: " << TimeText(png.GetTime()) << '\n'
              << "chrm: " << ChrmText(png.GetChrm()) << '\n'
              << "gifext: " << GIFExtText(png.GetGIFEXt()) << '\n'
              << "file_color_type: " << ColorTypeName(header.ColorType) << '\n'
              << "file_bit_depth: " << header.BitDepth << '\n'
              << "transparency: " << TransparencyText(png, header.ColorType) << '\n';
}

void RunDecode(const TToolOptions& options) {
    TVAROVE png;
    png.KeepHighColor = options.KeepHighColor;
    png.Password = options.Password;
    LoadPicture(png, options.Input);
    const bool withAlpha = !options.AlphaPath.empty() && png.HasAlpha;
    // Both files are written in full before either takes its name, so a failure to write one leaves
    // neither behind.
    TAtomicFile picture(options.Output);
    WithFileName(options.Output, [&] { png.GetImage()->SaveToStream(picture.Stream()); });
    std::optional<TAtomicFile> alpha;
    if (withAlpha) {
        alpha.emplace(options.AlphaPath);
        WithFileName(options.AlphaPath, [&] { png.GetAlphaBitmap()->SaveToStream(alpha->Stream()); });
    }
    // Whatever can fail before a file takes its name (a full disk included) fails for both files
    // before either takes it. A pipe or device fails only as it is written: it goes first, so that
    // its failure leaves the other file untouched.
    picture.Finish();
    if (alpha) {
        alpha->Finish();
    }
    if (alpha && alpha->WritesDirectly() && !picture.WritesDirectly()) {
        alpha->Commit();
        picture.Commit();
        return;
    }
    picture.Commit();
    if (alpha) {
        alpha->Commit();
    }
}

void ApplyEncodeOptions(const TEncodeOptions& encode, TVAROVE& png) {
    if (encode.Filter) png.FilterType = *encode.Filter;
    if (encode.Level) png.CompressLevel = *encode.Level;
    if (encode.Interlace) png.InterlaceType = gptAdam7;
    if (encode.Gray) png.GrayScale = true;
    if (encode.Comment) png.Comment = *encode.Comment;
    if (encode.Background) png.BGColor = *encode.Background;
    if (encode.Transparent) png.SetTransColor(*encode.Transparent);
    if (encode.Gamma) png.Gamma = *encode.Gamma;
    if (encode.PixelsPerUnitX) png.PixelsPerUnitX = *encode.PixelsPerUnitX;
    if (encode.PixelsPerUnitY) png.PixelsPerUnitY = *encode.PixelsPerUnitY;
    if (encode.Unit) png.UnitSpecifier = *encode.Unit;
    if (encode.Time) {
        png.UseSystemTime = false;
        png.SetTime(*encode.Time);
    }
}

// The writer keeps alpha only from an 8-bit alpha bitmap of the picture's size: any other would lose
// the alpha without a word.
void CheckAlphaIsWritten(const TVAROVE& png, const std::string& alphaSource) {
    if (!png.HasAlpha) {
        return;
    }
    const TBitmap& picture = *png.GetImage();
    const TBitmap& alpha = *png.GetAlphaBitmap();
    if (alpha.PixelFormat() != pf8bit || alpha.Width() != picture.Width() ||
        alpha.Height() != picture.Height()) {
        throw Exception(alphaSource + ": the alpha bitmap must be an 8-bit bitmap of the picture's size (" +
                        std::to_string(picture.Width()) + " x " + std::to_string(picture.Height()) + ")");
    }
}

void RunEncode(const TToolOptions& options) {
    TVAROVE png;
    if (options.Encode.IDATSize) {
        try {
            png.SetIDATSize(*options.Encode.IDATSize);
        } catch (const EVAROVE& error) {
            throw EUsageError(error.what());
        }
    }
    TBitmap source;
    TBitmap alpha;
    switch (PictureFileKindOf(options.Input)) {
        case TPictureFileKind::Png:
            LoadPicture(png, options.Input);
            break;
        case TPictureFileKind::Bmp:
        case TPictureFileKind::Other:
            // A 32-bit BMP's own alpha goes into the PNG, as when the window or slice read it.
            WithFileName(options.Input, [&] {
                TPicture picture = ReadBmpPicture(options.Input);
                source = picture.Pixels();
                alpha = picture.Alpha();
            });
            png.SetImage(&source);
            if (!alpha.Empty()) {
                png.SetABmp(&alpha);
                png.HasAlpha = true;
            }
            break;
    }
    if (!options.AlphaPath.empty()) {
        WithFileName(options.AlphaPath, [&] { alpha.LoadFromFile(options.AlphaPath); });
        png.SetABmp(&alpha);
        png.HasAlpha = true;
    }
    ApplyEncodeOptions(options.Encode, png);
    CheckAlphaIsWritten(png, options.AlphaPath.empty() ? options.Input : options.AlphaPath);
    WithFileName(options.Output, [&] { png.SaveToFile(options.Output); });
}

// A sheet for slice and join: PNG or BMP by its name.
TPicture ReadSheet(const std::string& path) {
    TPicture sheet;
    WithFileName(path, [&] {
        const TPictureFileKind kind = PictureFileKindOf(path);
        if (kind == TPictureFileKind::Other) {
            throw Exception("only PNG and BMP sheets can be read");
        }
        sheet = ReadPictureOfKind(kind, path);
    });
    return sheet;
}

// The atlas of cells cut from the sheet at sheetPath, for a JSON file at jsonPath.
std::string SheetAtlasJson(const TPicture& sheet, const std::string& sheetPath, const std::string& jsonPath,
                           std::vector<TAtlasFrame> frames, bool trimmed) {
    TSheetAtlas atlas;
    atlas.Image = PathFrom(FolderOf(jsonPath), sheetPath);
    atlas.Width = sheet.Width();
    atlas.Height = sheet.Height();
    atlas.Trimmed = trimmed;
    atlas.Frames = std::move(frames);
    return AtlasJson(atlas);
}

void RunSlice(const TToolOptions& options) {
    const TSheetToolOptions& sheetOptions = options.Sheet;
    const TPicture sheet = ReadSheet(options.Input);
    ForceDirectories(options.Output);
    TSliceOptions slice;
    slice.Grid = sheetOptions.Grid;
    slice.NameTemplate = sheetOptions.NameTemplate;
    slice.Format = sheetOptions.Format;
    slice.SkipEmpty = sheetOptions.SkipEmpty;
    slice.Partial = sheetOptions.Partial;
    slice.Trim = sheetOptions.Trim;
    slice.Folder = options.Output;
    slice.SheetName = SheetStem(options.Input);
    const TSlicePlan plan = PlanSlice(sheet, slice);
    if (plan.Jobs.empty() && plan.EmptySkipped == 0) {
        throw Exception("no cell of " + std::to_string(slice.Grid.CellWd) + " x " +
                        std::to_string(slice.Grid.CellHt) + " pixels from offset " +
                        std::to_string(slice.Grid.OffsetX) + "," + std::to_string(slice.Grid.OffsetY) +
                        " fits in the sheet of " + std::to_string(sheet.Width()) + " x " +
                        std::to_string(sheet.Height()) +
                        (plan.PartialLeftOut > 0 ? " (--partial writes the cells its edges cut)" : "") +
                        "; no file written");
    }
    if (!plan.Existing.empty() && !sheetOptions.Force) {
        throw Exception(std::to_string(plan.Existing.size()) + " of the cell files exist already (" +
                        plan.Jobs[plan.Existing.front()].Path + " ...); --force replaces them");
    }
    // The atlas is made before any cell is written, so that a name it cannot hold stops the slicing
    // early; it is written once every cell is.
    std::string json;
    if (!sheetOptions.JsonPath.empty()) {
        std::vector<TAtlasFrame> frames;
        frames.reserve(plan.Jobs.size());
        for (const TCellJob& job : plan.Jobs) {
            frames.push_back({job.Name, job.Rect, job.Cell});
        }
        json =
            SheetAtlasJson(sheet, options.Input, sheetOptions.JsonPath, std::move(frames), sheetOptions.Trim);
    }
    TSliceControl control;
    WriteCells(sheet, plan, slice.Format, control);
    if (!sheetOptions.JsonPath.empty()) {
        WriteTextFile(sheetOptions.JsonPath, json);
    }
    std::cout << "slice: " << control.Written << " files written, " << plan.EmptySkipped
              << " empty cells skipped, " << plan.PartialLeftOut << " partial cells left out\n";
}

TSheetGrid DetectedGrid(const TPicture& sheet, const std::string& path) {
    const std::optional<TSheetGrid> found = DetectSheetGrid(sheet);
    if (!found) {
        throw Exception(
            path +
            ": no grid found in the picture (give it with --cell WxH, --offset X,Y and --spacing X,Y)");
    }
    return *found;
}

void RunGrid(const TToolOptions& options) {
    const TSheetToolOptions& sheetOptions = options.Sheet;
    const TPicture sheet = ReadSheet(options.Input);
    const TSheetGrid grid = sheetOptions.GridGiven ? sheetOptions.Grid : DetectedGrid(sheet, options.Input);
    if (!IsValidSheetGrid(grid)) {
        throw Exception("the grid's cell size, offset or spacing is out of range");
    }
    // Both files are made before either is written: a refused tileset leaves no atlas behind.
    std::string tsx;
    if (!sheetOptions.TsxPath.empty()) {
        if (const std::optional<TUserText> refusal = TilesetRefusal(grid)) {
            throw Exception(sheetOptions.TsxPath + ": " + refusal->Text());
        }
        tsx = TilesetXml(grid, sheet.Width(), sheet.Height(), SheetStem(options.Input),
                         PathFrom(FolderOf(sheetOptions.TsxPath), options.Input));
    }
    std::string json;
    if (!sheetOptions.JsonPath.empty()) {
        TCellChoice choice;
        choice.Grid = grid;
        choice.NameTemplate = sheetOptions.NameTemplate;
        choice.SheetName = SheetStem(options.Input);
        choice.SkipEmpty = sheetOptions.SkipEmpty;
        choice.Partial = sheetOptions.Partial;
        const TChosenCells cells = ChooseCells(sheet, choice);
        json = SheetAtlasJson(sheet, options.Input, sheetOptions.JsonPath, AtlasFrames(cells.Cells), false);
    }
    if (!tsx.empty()) {
        WriteTextFile(sheetOptions.TsxPath, tsx);
    }
    if (!json.empty()) {
        WriteTextFile(sheetOptions.JsonPath, json);
    }
    const TSheetLayout layout(grid, sheet.Width(), sheet.Height());
    const bool partial = sheetOptions.Partial;
    std::cout << "cell " << grid.CellWd << 'x' << grid.CellHt << " offset " << grid.OffsetX << ','
              << grid.OffsetY << " spacing " << grid.SpacingX << ',' << grid.SpacingY << " columns "
              << (partial ? layout.Columns() : layout.Across().WholeCount()) << " rows "
              << (partial ? layout.Rows() : layout.Down().WholeCount()) << '\n';
}

void RunJoin(const TToolOptions& options) {
    const TSheetToolOptions& sheetOptions = options.Sheet;
    std::optional<TPicture> like;
    if (!sheetOptions.Like.empty()) {
        like = ReadSheet(sheetOptions.Like);
    }
    TJoinOptions join;
    join.Grid = sheetOptions.Grid;
    join.NameTemplate = sheetOptions.NameTemplate;
    join.Folder = options.Input;
    join.SheetName = SheetStem(options.Output);
    join.Columns = sheetOptions.Columns;
    join.Rows = sheetOptions.Rows;
    const TJoinResult result = JoinCells(join, like ? &*like : nullptr);
    WithFileName(options.Output, [&] {
        // The options' check let only names of a writable kind through.
        WritePictureOfKind(CellFormatOfName(options.Output).value_or(kDefaultCellFormat), result.Sheet,
                           options.Output);
    });
    std::cout << "join: " << result.Placed << " cells placed, " << result.Missing << " without a file\n";
}

int Run(const std::vector<std::string>& args) {
    try {
        const TToolOptions options = ParseToolOptions(args);
        switch (options.Command) {
            case TToolCommand::Help:
                std::cout << ToolUsage();
                break;
            case TToolCommand::Version:
                std::cout << "tessard-png " TESSARD_VERSION "\n";
                break;
            case TToolCommand::Info:
                RunInfo(options);
                break;
            case TToolCommand::Decode:
                RunDecode(options);
                break;
            case TToolCommand::Encode:
                RunEncode(options);
                break;
            case TToolCommand::Slice:
                RunSlice(options);
                break;
            case TToolCommand::Join:
                RunJoin(options);
                break;
            case TToolCommand::Grid:
                RunGrid(options);
                break;
        }
        return kExitSuccess;
    } catch (const EUsageError& error) {
        std::cerr << "tessard-png: " << error.what() << "\nsee 'tessard-png --help'\n";
        return kExitUsage;
    } catch (const std::bad_alloc&) {
        std::cerr << "tessard-png: out of memory\n";
        return kExitFailure;
    } catch (const std::exception& error) {
        std::cerr << "tessard-png: " << error.what() << '\n';
        return kExitFailure;
    }
}

}  // namespace

int main(int argc, char** argv) {
    RemoveTemporaryFilesOnSignals();
    // The codec takes and frees its compression state for every picture. Slicing writes thousands of
    // small cells on several threads, and glibc would hand that memory back to the system after each
    // one only to fault it in again: freed memory stays with the process instead.
    mallopt(M_TRIM_THRESHOLD, kKeptFreeMemory);
    mallopt(M_MMAP_THRESHOLD, kKeptFreeMemory);
    return Run(std::vector<std::string>(argv + 1, argv + argc));
}
