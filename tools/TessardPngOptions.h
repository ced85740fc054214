#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "Types.h"
#include "Varove.h"

// A command line that does not say what to do; the tool prints the message and its usage.
class EUsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class TToolCommand { Help, Info, Decode, Encode };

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
};

// args are the arguments after the program name. Raises EUsageError.
TToolOptions ParseToolOptions(const std::vector<std::string>& args);

std::string ToolUsage();
