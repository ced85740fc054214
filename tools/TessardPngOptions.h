#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "CellNames.h"
#include "SheetGrid.h"
#include "Types.h"
#include "Varove.h"

// A command line that does not say what to do; the tool prints the message and its usage.
class EUsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class TToolCommand { Help, Version, Info, Decode, Encode, Slice, Join, Grid };

// The encode options; an absent value keeps the graphic object's own setting (its default, or what
// loading a PNG input set).
struct TEncodeOptions {
    std::optional<TVAROVEFilterType> Filter;
    std::optional<TVAROVECompressLevel> Level;
    bool Interlace = false;
    bool Gray = false;
    std::optional<int> IDATSize;
    std::optional<std::string> Comment;
    std::optional<TColor> Background;
    std::optional<TColor> Transparent;
    std::optional<double> Gamma;
    std::optional<int> PixelsPerUnitX;
    std::optional<int> PixelsPerUnitY;
    std::optional<TVAROVEUnitSpecifier> Unit;
    // Written instead of the current time.
    std::optional<TPNGTime> Time;
};

// The options of slice, join and grid.
struct TSheetToolOptions {
    TSheetGrid Grid;
    // Whether --cell (and with it the grid) was given, and whether any of --cell, --offset and
    // --spacing was: grid detects the grid when none was.
    bool GridGiven = false;
    bool GridOptionGiven = false;
    std::string NameTemplate = kDefaultCellNameTemplate;
    // slice: the cells' file format (from --format, else the template's extension, else PNG).
    TPictureFileKind Format = kDefaultCellFormat;
    bool SkipEmpty = false;
    bool Partial = false;
    // slice: each cell cut to the box of its pixels that are not fully transparent.
    bool Trim = false;
    // slice and grid: where the JSON atlas goes; grid: where the Tiled tileset goes. Empty: none.
    std::string JsonPath;
    std::string TsxPath;
    // slice: replace cell files that exist already.
    bool Force = false;
    // join: a new sheet of this many whole cells, or the size and pixels of the Like sheet.
    int Columns = 0;
    int Rows = 0;
    std::string Like;
};

struct TToolOptions {
    TToolCommand Command = TToolCommand::Help;
    std::string Input;
    // Empty for info.
    std::string Output;
    // decode: where the alpha bitmap goes; encode: the alpha bitmap to write. Empty: none.
    std::string AlphaPath;
    // decode only.
    bool KeepHighColor = false;
    std::string Password;
    TEncodeOptions Encode;
    // slice: Input is the sheet and Output the folder of the cells; join: Input is that folder and
    // Output the sheet; grid: Input is the sheet.
    TSheetToolOptions Sheet;
};

// args are the arguments after the program name. Raises EUsageError.
TToolOptions ParseToolOptions(const std::vector<std::string>& args);

std::string ToolUsage();
