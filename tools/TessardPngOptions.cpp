/*
 * Turns the arguments after the program name into a TToolOptions and throws EUsageError for
 * anything malformed. ParseToolOptions reads the command word and its positional file names
 * through a TArgumentCursor. It then passes each remaining option to the parser for that command
 * (sheet, decode or encode), which takes any value it needs from the same cursor and writes into
 * the shared TToolOptions. The value parsers check both the syntax and the range before they store
 * anything. For slice, join and grid, CheckSheetOptions runs only after every option has been
 * read, because some of its rules relate several options to one another.
 */
#include "TessardPngOptions.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <map>
#include <tuple>
#include <utility>

#include "ViewGeometry.h"

namespace {

// Colour values on the command line are 0xBBGGRR (or -1 for none); bit 24 and above are not colours.
constexpr long long kMaxColor = 0xFFFFFF;
// A gamma G on the command line is stored as trunc(G * 100000), so a G of 1 is stored as 100000.
constexpr double kGammaFileScale = 100000.0;
constexpr double kMaxGammaFileValue = 0x7FFFFFFF;

// The lookup is exact and case-sensitive, so "Paeth" is rejected. The word "adaptive" selects
// gpfJust.
const std::map<std::string, TVAROVEFilterType> kFilters = {{"none", gpfNone},   {"sub", gpfSub},
                                                           {"up", gpfUp},       {"average", gpfAvg},
                                                           {"paeth", gpfPaeth}, {"adaptive", gpfJust}};
// Maps the words accepted by --level; ParseChoice rejects any other word.
const std::map<std::string, TVAROVECompressLevel> kLevels = {
    {"none", gplNone}, {"default", gplDefault}, {"speed", gplSpeed}, {"best", gplBest}};
const std::map<std::string, TVAROVEUnitSpecifier> kUnits = {
    {"aspect", gpuAspect}, {"meter", gpuMeter}, {"inch", gpuInch}};

// The value of --format that names a writable kind: its extension without the dot ("png").
std::string CellFormatChoice(TPictureFileKind kind) {
    // Assumes the extension begins with its dot: ".png" becomes "png", which is the word that
    // --format takes.
    std::string choice = PictureFileExtension(kind);
    choice.erase(0, 1);  // the dot
    return choice;
}

const std::map<std::string, TPictureFileKind>& CellFormatChoices() {
    // Built once, on the first call, from the writable kinds. If two kinds shared one extension
    // word, emplace would keep the first.
    static const std::map<std::string, TPictureFileKind> choices = [] {
        std::map<std::string, TPictureFileKind> named;
        for (const TPictureFileKind kind : kWritablePictureFileKinds) {
            named.emplace(CellFormatChoice(kind), kind);
        }
        return named;
    }();
    return choices;
}

// Walks the arguments of one command: its positional file names, then its options.
class TArgumentCursor {
public:
    // Keeps a reference rather than a copy, so args must outlive the cursor. In ParseToolOptions
    // it is the caller's vector.
    explicit TArgumentCursor(const std::vector<std::string>& args) : args_(args) {}

    bool AtEnd() const { return next_ >= args_.size(); }
    // Returns the next argument and advances past it, or throws a usage error naming what was
    // expected: on an empty list, Take("command") throws "missing command".
    const std::string& Take(const std::string& what) {
        if (AtEnd()) throw EUsageError("missing " + what);
        return args_[next_++];
    }

private:
    const std::vector<std::string>& args_;
    size_t next_ = 0;
};

// Looks up a user's word in a table of choices. The error message names both the word and the
// option.
template <typename T>
T ParseChoice(const std::map<std::string, T>& choices, const std::string& option, const std::string& text) {
    const auto found = choices.find(text);
    if (found == choices.end()) throw EUsageError("unknown value \"" + text + "\" for " + option);
    return found->second;
}

// from_chars takes no leading '+', no spaces and no "0x" prefix; a leading '-' is allowed. A value
// too large for long long returns result_out_of_range and is rejected. The stop != end test
// rejects trailing text, so "12px" fails.
long long ParseInteger(const std::string& option, const std::string& text, int base = 10) {
    long long value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value, base);
    if (text.empty() || error != std::errc() || stop != end) {
        throw EUsageError("invalid number \"" + text + "\" for " + option);
    }
    return value;
}

// Range 0 to INT32_MAX: "2147483648" is rejected, and so is "-1". Used for --idat-size and --ppu.
int ParseNonNegative(const std::string& option, const std::string& text) {
    const long long value = ParseInteger(option, text);
    if (value < 0 || value > INT32_MAX) throw EUsageError("value of " + option + " out of range: " + text);
    return int(value);
}

// Only the exact text "-1" means no colour. Any other value needs the 0x prefix, which is stripped
// here because base-16 from_chars cannot read it. "0xFF" gives 255, which is red in the low byte.
// "0x-1" parses to -1, and the range check below rejects it.
TColor ParseColor(const std::string& option, const std::string& text) {
    if (text == "-1") return clNone;
    if (!text.starts_with("0x") && !text.starts_with("0X")) {
        throw EUsageError("colour for " + option + " must be 0xBBGGRR or -1, not \"" + text + "\"");
    }
    const long long value = ParseInteger(option, text.substr(2), 16);
    if (value < 0 || value > kMaxColor) throw EUsageError("colour for " + option + " out of range: " + text);
    return TColor(value);
}

// Floating-point from_chars also accepts exponents such as "2e0" and the words inf and nan, which
// is why isfinite is checked. The value returned is the one the user gave, not the truncated
// stored form.
double ParseGamma(const std::string& option, const std::string& text) {
    double value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || stop != end || !std::isfinite(value) || value < 0) {
        throw EUsageError("invalid gamma \"" + text + "\" for " + option);
    }
    // The file stores gamma times 100000 as a whole number from 1 to 2^31 - 1.
    const double stored = std::trunc(value * kGammaFileScale);
    // "0.000001" scales to 0.1, which truncates to 0 and is rejected. "30000" scales to 3e9, which
    // is above the maximum.
    if (stored < 1 || stored > kMaxGammaFileValue) {
        throw EUsageError("gamma for " + option + " must lie between 0.00001 and 21474.83647, not " + text);
    }
    return value;
}

// month must be 1 to 12. ParseTime checks the month before it calls this, so kDays is never
// indexed out of range. A year divisible by 100 but not by 400 gets a 28-day February.
int DaysInMonth(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

// YYYY-MM-DDTHH:MM:SS with a valid date and time (second 60 allowed for a leap second).
TPNGTime ParseTime(const std::string& option, const std::string& text) {
    // Each 'd' in the pattern stands for one ASCII digit, and every other character must match
    // exactly. The fixed length also rules out signs and extra digits.
    const std::string pattern = "dddd-dd-ddTdd:dd:dd";
    bool matches = text.size() == pattern.size();
    for (size_t i = 0; matches && i < text.size(); ++i) {
        // The cast to unsigned char keeps isdigit defined for bytes above 0x7F.
        matches = pattern[i] == 'd' ? std::isdigit(static_cast<unsigned char>(text[i])) != 0
                                    : text[i] == pattern[i];
    }
    if (!matches)
        throw EUsageError("time for " + option + " must be YYYY-MM-DDTHH:MM:SS, not \"" + text + "\"");
    // Every field has already been checked as all digits, so ParseInteger cannot fail on these
    // fixed slices. The offsets follow the pattern: the year is at 0–3, the month at 5–6, and so
    // on.
    const auto field = [&](size_t at, size_t length) {
        return int(ParseInteger(option, text.substr(at, length)));
    };
    const int year = field(0, 4), month = field(5, 2), day = field(8, 2);
    const int hour = field(11, 2), minute = field(14, 2), second = field(17, 2);
    // The || chain short-circuits, so DaysInMonth is reached only when the month is in range. A
    // year of 0000 is rejected. The year is at most 9999, so it fits in uint16_t.
    if (year < 1 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) || hour > 23 ||
        minute > 59 || second > 60) {
        throw EUsageError("time for " + option + " out of range: " + text);
    }
    return PNGTime(uint16_t(year), uint8_t(month), uint8_t(day), uint8_t(hour), uint8_t(minute),
                   uint8_t(second));
}

// W and H of "WxH", each 1 ... kMaxGridCoordinate.
std::pair<int, int> ParseCellSize(const std::string& option, const std::string& text) {
    // The text is split at the first lowercase 'x'. In "16x16x2" the height text is "16x2", which
    // ParseInteger rejects. Uppercase 'X' is not accepted as the separator.
    const size_t x = text.find('x');
    if (x == std::string::npos)
        throw EUsageError("size for " + option + " must be WxH, not \"" + text + "\"");
    const long long width = ParseInteger(option, text.substr(0, x));
    const long long height = ParseInteger(option, text.substr(x + 1));
    if (width < 1 || height < 1 || width > kMaxGridCoordinate || height > kMaxGridCoordinate) {
        throw EUsageError("size for " + option + " out of range: " + text);
    }
    return {int(width), int(height)};
}

// X and Y of "X,Y", each within low ... high.
std::pair<int, int> ParsePair(const std::string& option, const std::string& text, int low, int high) {
    // The text is split at the first comma, so "1,2,3" fails on the text "2,3". The offset calls
    // this with a negative low bound, and the spacing calls it with 0.
    const size_t comma = text.find(',');
    if (comma == std::string::npos)
        throw EUsageError("value of " + option + " must be X,Y, not \"" + text + "\"");
    const long long x = ParseInteger(option, text.substr(0, comma));
    const long long y = ParseInteger(option, text.substr(comma + 1));
    if (x < low || y < low || x > high || y > high)
        throw EUsageError("value of " + option + " out of range: " + text);
    return {int(x), int(y)};
}

// Zero is rejected, so Columns and Rows stay at 0 only when the option was absent.
// CheckSheetOptions relies on that.
int ParseCount(const std::string& option, const std::string& text) {
    const long long value = ParseInteger(option, text);
    if (value < 1 || value > INT32_MAX) throw EUsageError("value of " + option + " out of range: " + text);
    return int(value);
}

// Options of slice, join and grid; what the other commands take is unknown here.
void ParseSheetOption(TArgumentCursor& cursor, const std::string& option, TToolOptions& options,
                      std::optional<TPictureFileKind>& format) {
    // One parser serves three commands. The flags below admit each option only for the commands
    // that take it, and any other option falls through to the unknown-option error.
    TSheetToolOptions& sheet = options.Sheet;
    const bool slice = options.Command == TToolCommand::Slice;
    const bool join = options.Command == TToolCommand::Join;
    const bool grid = options.Command == TToolCommand::Grid;
    const auto value = [&] { return cursor.Take("value after " + option); };
    // Recorded before dispatch so that CheckSheetOptions can reject --offset or --spacing without
    // --cell for grid.
    if (option == "--cell" || option == "--offset" || option == "--spacing") {
        sheet.GridOptionGiven = true;
    }
    if (option == "--cell") {
        // A repeated option overwrites the earlier value; the last one wins.
        std::tie(sheet.Grid.CellWd, sheet.Grid.CellHt) = ParseCellSize(option, value());
        sheet.GridGiven = true;
    } else if (option == "--offset") {
        std::tie(sheet.Grid.OffsetX, sheet.Grid.OffsetY) =
            ParsePair(option, value(), -kMaxGridCoordinate, kMaxGridCoordinate);
    } else if (option == "--spacing") {
        std::tie(sheet.Grid.SpacingX, sheet.Grid.SpacingY) = ParsePair(option, value(), 0, kMaxSheetSpacing);
    } else if (option == "--name") {
        sheet.NameTemplate = value();
        // The template is built only to validate it. Its error becomes a usage error, so the tool
        // exits with status 2 instead of 1.
        try {
            TCellNameTemplate check(sheet.NameTemplate);
        } catch (const ECellNameTemplate& error) {
            throw EUsageError(std::string("--name: ") + error.what());
        }
    } else if (slice && option == "--format") {
        // format stays a local optional rather than a field, because CheckSheetOptions must tell
        // an explicit --format from the default.
        format = ParseChoice(CellFormatChoices(), option, value());
    } else if (!join && option == "--skip-empty") {
        sheet.SkipEmpty = true;
    } else if (!join && option == "--partial") {
        sheet.Partial = true;
    } else if (slice && option == "--force") {
        sheet.Force = true;
    } else if (slice && option == "--trim") {
        sheet.Trim = true;
    } else if (!join && option == "--json") {
        sheet.JsonPath = value();
    } else if (grid && option == "--tsx") {
        sheet.TsxPath = value();
    } else if (join && option == "--columns") {
        sheet.Columns = ParseCount(option, value());
    } else if (join && option == "--rows") {
        sheet.Rows = ParseCount(option, value());
    } else if (join && option == "--like") {
        sheet.Like = value();
    } else {
        // The message names the command. For example, join --format ends here with "unknown option
        // for join: --format".
        throw EUsageError("unknown option for " +
                          std::string(slice  ? "slice"
                                      : join ? "join"
                                             : "grid") +
                          ": " + option);
    }
}

// The checks that need every option of slice, join or grid.
void CheckSheetOptions(TToolOptions& options, std::optional<TPictureFileKind> format) {
    TSheetToolOptions& sheet = options.Sheet;
    const std::string command = options.Command == TToolCommand::Slice  ? "slice"
                                : options.Command == TToolCommand::Join ? "join"
                                                                        : "grid";
    // grid works without --cell by detecting the grid later, but --offset or --spacing given alone
    // is refused. The return skips the cell-format and join checks, which do not apply to grid.
    if (options.Command == TToolCommand::Grid) {
        if (sheet.GridOptionGiven && !sheet.GridGiven) {
            throw EUsageError("grid needs --cell WxH with --offset or --spacing");
        }
        // The same non-empty path for both outputs is refused, since both files would be written
        // to it.
        if (!sheet.JsonPath.empty() && sheet.JsonPath == sheet.TsxPath)
            throw EUsageError("--json and --tsx name the same file: " + sheet.JsonPath);
        return;
    }
    if (!sheet.GridGiven) throw EUsageError(command + " needs --cell WxH");
    // This gives a kind only when the template ends in a writable extension; otherwise it is
    // empty.
    const std::optional<TPictureFileKind> named = CellFormatOfName(sheet.NameTemplate);
    if (options.Command == TToolCommand::Slice) {
        if (format && named && *format != *named) {
            throw EUsageError("--format " + CellFormatChoice(*format) +
                              " does not match the extension of --name " + sheet.NameTemplate);
        }
        // The order of precedence is the explicit --format, then the template's extension, then
        // the default. For example, --name "{index}.bmp" with no --format produces BMP cells.
        sheet.Format = format ? *format : named ? *named : kDefaultCellFormat;
        return;
    }
    // For join, Output is the sheet. RunJoin relies on this check when it picks the kind from the
    // name.
    if (!CellFormatOfName(options.Output))
        throw EUsageError("the sheet's name must end in .png or .bmp: " + options.Output);
    const bool whole = sheet.Columns > 0 || sheet.Rows > 0;
    // Exactly one layout source must be given. Giving both --like and a count is refused, and so
    // is giving neither.
    if (whole == !sheet.Like.empty()) throw EUsageError("join needs --columns N --rows M, or --like SHEET");
    // One count alone, such as --columns 4 without --rows, leaves the other at 0.
    if (whole && (sheet.Columns == 0 || sheet.Rows == 0))
        throw EUsageError("join needs both --columns and --rows");
    if (whole && (sheet.Grid.OffsetX < 0 || sheet.Grid.OffsetY < 0)) {
        throw EUsageError("--offset must not be negative with --columns and --rows");
    }
}

// The decode options; --alpha here names the output alpha file.
void ParseDecodeOption(TArgumentCursor& cursor, const std::string& option, TToolOptions& options) {
    if (option == "--alpha") {
        options.AlphaPath = cursor.Take("file name after --alpha");
    } else if (option == "--keep-high-color") {
        options.KeepHighColor = true;
    } else if (option == "--password") {
        options.Password = cursor.Take("password after --password");
    } else {
        throw EUsageError("unknown option for decode: " + option);
    }
}

// The encode options. Each option sets its optional field, so an option that is never given leaves
// the graphic object's own value unchanged.
void ParseEncodeOption(TArgumentCursor& cursor, const std::string& option, TToolOptions& options) {
    TEncodeOptions& encode = options.Encode;
    const auto value = [&] { return cursor.Take("value after " + option); };
    if (option == "--filter") {
        encode.Filter = ParseChoice(kFilters, option, value());
    } else if (option == "--level") {
        encode.Level = ParseChoice(kLevels, option, value());
    } else if (option == "--interlace") {
        encode.Interlace = true;
    } else if (option == "--gray") {
        encode.Gray = true;
    } else if (option == "--idat-size") {
        encode.IDATSize = ParseNonNegative(option, value());
    } else if (option == "--comment") {
        encode.Comment = value();
    } else if (option == "--alpha") {
        options.AlphaPath = value();
    } else if (option == "--background") {
        encode.Background = ParseColor(option, value());
    } else if (option == "--transparent") {
        encode.Transparent = ParseColor(option, value());
    } else if (option == "--gamma") {
        encode.Gamma = ParseGamma(option, value());
    } else if (option == "--ppu") {
        // --ppu takes two values in turn from the cursor. If the second is missing, the error is
        // "missing value after --ppu".
        encode.PixelsPerUnitX = ParseNonNegative(option, value());
        encode.PixelsPerUnitY = ParseNonNegative(option, value());
    } else if (option == "--unit") {
        encode.Unit = ParseChoice(kUnits, option, value());
    } else if (option == "--time") {
        encode.Time = ParseTime(option, value());
    } else {
        throw EUsageError("unknown option for encode: " + option);
    }
}

}  // namespace

// Positional file names always come before options. So "encode --gray a.bmp b.png" takes "--gray"
// as the input name and then fails on "b.png" as an unknown option.
TToolOptions ParseToolOptions(const std::vector<std::string>& args) {
    TToolOptions options;
    TArgumentCursor cursor(args);
    const std::string command = cursor.Take("command");
    // Help returns the default options, whose Command is already Help.
    if (command == "--help" || command == "-h") {
        if (!cursor.AtEnd()) throw EUsageError(command + " takes no arguments");
        return options;
    }
    if (command == "--version") {
        if (!cursor.AtEnd()) throw EUsageError("--version takes no arguments");
        options.Command = TToolCommand::Version;
        return options;
    }
    if (command == "info") {
        options.Command = TToolCommand::Info;
        options.Input = cursor.Take("PNG file name");
        if (!cursor.AtEnd()) throw EUsageError("info takes one file name");
        return options;
    }
    // slice and join take their two names in opposite roles: slice reads the sheet and writes a
    // folder, and join reads the folder and writes the sheet.
    if (command == "slice" || command == "join") {
        options.Command = command == "slice" ? TToolCommand::Slice : TToolCommand::Join;
        options.Input = cursor.Take(command == "slice" ? "sheet file name" : "folder of the cells");
        options.Output = cursor.Take(command == "slice" ? "folder for the cells" : "sheet file name");
        std::optional<TPictureFileKind> format;
        // Each option is taken first, and the sheet parser then takes its values from the same
        // cursor. Options may therefore appear in any order.
        while (!cursor.AtEnd()) {
            ParseSheetOption(cursor, cursor.Take("option"), options, format);
        }
        CheckSheetOptions(options, format);
        return options;
    }
    // grid takes only the sheet and runs the same option loop and checks as slice and join.
    if (command == "grid") {
        options.Command = TToolCommand::Grid;
        options.Input = cursor.Take("sheet file name");
        std::optional<TPictureFileKind> format;
        while (!cursor.AtEnd()) {
            ParseSheetOption(cursor, cursor.Take("option"), options, format);
        }
        CheckSheetOptions(options, format);
        return options;
    }
    if (command == "decode") {
        options.Command = TToolCommand::Decode;
    } else if (command == "encode") {
        options.Command = TToolCommand::Encode;
    } else {
        throw EUsageError("unknown command: " + command);
    }
    // For decode and encode, Output is required even though Encode itself changes nothing until
    // the tool runs.
    options.Input = cursor.Take("input file name");
    options.Output = cursor.Take("output file name");
    while (!cursor.AtEnd()) {
        const std::string option = cursor.Take("option");
        if (options.Command == TToolCommand::Decode) {
            ParseDecodeOption(cursor, option, options);
        } else {
            ParseEncodeOption(cursor, option, options);
        }
    }
    return options;
}

// The default template is joined into the text at run time, so the help text always matches
// kDefaultCellNameTemplate.
std::string ToolUsage() {
    return "Usage:\n"
           "  tessard-png info FILE.png\n"
           "  tessard-png decode IN.png OUT.bmp [--alpha OUT_ALPHA.bmp] [--keep-high-color] [--password P]\n"
           "  tessard-png encode IN.bmp|IN.png OUT.png [--filter none|sub|up|average|paeth|adaptive]\n"
           "      [--level none|default|speed|best] [--interlace] [--gray] [--idat-size N] [--comment TEXT]\n"
           "      [--alpha ALPHA.bmp] [--background 0xBBGGRR] [--transparent 0xBBGGRR] [--gamma G]\n"
           "      [--ppu X Y] [--unit aspect|meter|inch] [--time YYYY-MM-DDTHH:MM:SS]\n"
           "  tessard-png slice SHEET OUTDIR --cell WxH [--offset X,Y] [--spacing X,Y] [--name TEMPLATE]\n"
           "      [--format png|bmp] [--skip-empty] [--partial] [--force] [--trim] [--json FILE]\n"
           "  tessard-png join OUTDIR SHEET --cell WxH [--offset X,Y] [--spacing X,Y] [--name TEMPLATE]\n"
           "      [--columns N --rows M | --like SHEET]\n"
           "  tessard-png grid SHEET [--cell WxH [--offset X,Y] [--spacing X,Y]] [--tsx FILE] [--json FILE]\n"
           "      [--name TEMPLATE] [--skip-empty] [--partial]\n"
           "  tessard-png --help | -h\n"
           "  tessard-png --version\n"
           "\n"
           "Colours are 0x00BBGGRR (red in the low byte) or -1 for none. decode writes the bitmap in its "
           "own\n"
           "pixel format and, with --alpha, the alpha bitmap (255 - alpha) when the file has alpha.\n"
           "\n"
           "slice cuts SHEET (PNG or BMP) into cells of W x H pixels and writes each into its own file in\n"
           "OUTDIR (made when missing), in the sheet's pixel format with its transparency. The first cell\n"
           "starts at --offset (default 0,0; what lies before it is a margin); --spacing X,Y pixels lie\n"
           "between cells (default 0,0). Cells cut by the sheet's edges get no file unless --partial is\n"
           "given: their file then holds the part inside the sheet. --skip-empty writes no file for a cell\n"
           "whose every pixel is fully transparent or of one colour. The cells are encoded on every core;\n"
           "each file appears only when complete. Files that exist already are replaced only with --force.\n"
           "With --trim each file holds only the box of its cell's pixels that are not fully transparent\n"
           "(a fully transparent cell: one transparent pixel). Cell files carry no time, so slicing the\n"
           "same sheet twice gives the same bytes. --json FILE writes a JSON atlas of the files written\n"
           "(the frames-hash form of Phaser and PixiJS): frames named by the files, rectangles in the "
           "sheet.\n"
           "\n"
           "TEMPLATE names the files (default " +
           std::string(kDefaultCellNameTemplate) +
           "):\n"
           "{name} is the sheet's file name without folder and extension, {row} and {col} the cell's row\n"
           "and column from 0, {index} is row * columns + col, counting every cell the sheet's edges cut;\n"
           "{index:04} pads a number with zeros to 4 digits; {{ and }} are braces. The extension of\n"
           "--format is appended unless the template ends in it; without --format the template's\n"
           "extension (.png or .bmp) chooses the format, else PNG. slice prints how many files it wrote\n"
           "and how many empty and partial cells it left out; when files exist already and --force is\n"
           "not given, it writes nothing and fails.\n"
           "\n"
           "join reads the cell files of OUTDIR named by the same TEMPLATE ({name} is now SHEET's name; a\n"
           "template without .png or .bmp reads .png files) and writes SHEET (.png or .bmp). With --like "
           "the\n"
           "sheet has the size and pixel format of that sheet, and a cell without a file keeps its pixels;\n"
           "with --columns and --rows it holds N x M whole cells (offsets of 0 or more) over white, or\n"
           "over transparent pixels when a cell has transparency. A cell file holds the whole cell or the\n"
           "part of it inside the sheet.\n"
           "\n"
           "grid prints the grid over SHEET as \"cell WxH offset X,Y spacing SX,SY columns C rows R\"\n"
           "(whole cells; every cell that reaches into the sheet with --partial). Without --cell, --offset\n"
           "and --spacing it finds the grid the sheet was drawn on (tiles that touch, tiles between lines,\n"
           "pieces on a plain or transparent background) and fails when the picture shows none. --tsx FILE "
           "writes a Tiled\n"
           "tileset of the sheet (one margin and one spacing: the X and Y offsets, and the spacings, must\n"
           "be equal, the offset not negative). --json FILE writes a JSON atlas of the cells, named by\n"
           "TEMPLATE without an extension; --skip-empty and --partial choose the cells as slice does.\n"
           "Data files name the sheet relative to their own folder.\n"
           "\n"
           "Exit status: 0 success, 1 reading or writing failed, 2 usage error.\n";
}
