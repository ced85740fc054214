#include "TessardPngOptions.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <map>

namespace {

// Colour values on the command line are 0xBBGGRR (or -1 for none); bit 24 and above are not colours.
constexpr long long kMaxColor = 0xFFFFFF;

const std::map<std::string, TVAROVEFilterType> kFilters = {{"none", gpfNone},   {"sub", gpfSub},
                                                           {"up", gpfUp},       {"average", gpfAvg},
                                                           {"paeth", gpfPaeth}, {"adaptive", gpfJust}};
const std::map<std::string, TVAROVECompressLevel> kLevels = {
    {"none", gplNone}, {"default", gplDefault}, {"speed", gplSpeed}, {"best", gplBest}};
const std::map<std::string, TVAROVEUnitSpecifier> kUnits = {
    {"aspect", gpuAspect}, {"meter", gpuMeter}, {"inch", gpuInch}};

// Walks the arguments of one command: its positional file names, then its options.
class TArgumentCursor {
public:
    explicit TArgumentCursor(const std::vector<std::string>& args) : args_(args) {}

    bool AtEnd() const { return next_ >= args_.size(); }
    const std::string& Take(const std::string& what) {
        if (AtEnd()) throw EUsageError("missing " + what);
        return args_[next_++];
    }

private:
    const std::vector<std::string>& args_;
    size_t next_ = 0;
};

template <typename T>
T ParseChoice(const std::map<std::string, T>& choices, const std::string& option, const std::string& text) {
    const auto found = choices.find(text);
    if (found == choices.end()) throw EUsageError("unknown value \"" + text + "\" for " + option);
    return found->second;
}

long long ParseInteger(const std::string& option, const std::string& text, int base = 10) {
    long long value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value, base);
    if (text.empty() || error != std::errc() || stop != end) {
        throw EUsageError("invalid number \"" + text + "\" for " + option);
    }
    return value;
}

int ParseNonNegative(const std::string& option, const std::string& text) {
    const long long value = ParseInteger(option, text);
    if (value < 0 || value > INT32_MAX) throw EUsageError("value of " + option + " out of range: " + text);
    return int(value);
}

TColor ParseColor(const std::string& option, const std::string& text) {
    if (text == "-1") return clNone;
    if (!text.starts_with("0x") && !text.starts_with("0X")) {
        throw EUsageError("colour for " + option + " must be 0xBBGGRR or -1, not \"" + text + "\"");
    }
    const long long value = ParseInteger(option, text.substr(2), 16);
    if (value < 0 || value > kMaxColor) throw EUsageError("colour for " + option + " out of range: " + text);
    return TColor(value);
}

double ParseGamma(const std::string& option, const std::string& text) {
    double value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || stop != end || !std::isfinite(value) || value < 0) {
        throw EUsageError("invalid gamma \"" + text + "\" for " + option);
    }
    return value;
}

// YYYY-MM-DDTHH:MM:SS with a valid date and time (second 60 allowed for a leap second).
TPNGTime ParseTime(const std::string& option, const std::string& text) {
    const std::string pattern = "dddd-dd-ddTdd:dd:dd";
    bool matches = text.size() == pattern.size();
    for (size_t i = 0; matches && i < text.size(); ++i) {
        matches = pattern[i] == 'd' ? std::isdigit(static_cast<unsigned char>(text[i])) != 0
                                    : text[i] == pattern[i];
    }
    if (!matches)
        throw EUsageError("time for " + option + " must be YYYY-MM-DDTHH:MM:SS, not \"" + text + "\"");
    const auto field = [&](size_t at, size_t length) {
        return int(ParseInteger(option, text.substr(at, length)));
    };
    const int year = field(0, 4), month = field(5, 2), day = field(8, 2);
    const int hour = field(11, 2), minute = field(14, 2), second = field(17, 2);
    if (year < 1 || month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 ||
        second > 60) {
        throw EUsageError("time for " + option + " out of range: " + text);
    }
    return PNGTime(uint16_t(year), uint8_t(month), uint8_t(day), uint8_t(hour), uint8_t(minute),
                   uint8_t(second));
}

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

TToolOptions ParseToolOptions(const std::vector<std::string>& args) {
    TToolOptions options;
    TArgumentCursor cursor(args);
    const std::string command = cursor.Take("command");
    if (command == "--help" || command == "-h") {
        if (!cursor.AtEnd()) throw EUsageError("--help takes no arguments");
        return options;
    }
    if (command == "info") {
        options.Command = TToolCommand::Info;
        options.Input = cursor.Take("PNG file name");
        if (!cursor.AtEnd()) throw EUsageError("info takes one file name");
        return options;
    }
    if (command == "decode") {
        options.Command = TToolCommand::Decode;
    } else if (command == "encode") {
        options.Command = TToolCommand::Encode;
    } else {
        throw EUsageError("unknown command: " + command);
    }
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

std::string ToolUsage() {
    return "Usage:\n"
           "  tessard-png info FILE.png\n"
           "  tessard-png decode IN.png OUT.bmp [--alpha OUT_ALPHA.bmp] [--keep-high-color] [--password P]\n"
           "  tessard-png encode IN.bmp|IN.png OUT.png [--filter none|sub|up|average|paeth|adaptive]\n"
           "      [--level none|default|speed|best] [--interlace] [--gray] [--idat-size N] [--comment TEXT]\n"
           "      [--alpha ALPHA.bmp] [--background 0xBBGGRR] [--transparent 0xBBGGRR] [--gamma G]\n"
           "      [--ppu X Y] [--unit aspect|meter|inch] [--time YYYY-MM-DDTHH:MM:SS]\n"
           "  tessard-png --help\n"
           "\n"
           "Colours are 0x00BBGGRR (red in the low byte) or -1 for none. decode writes the bitmap in its "
           "own\n"
           "pixel format and, with --alpha, the alpha bitmap (255 - alpha) when the file has alpha.\n"
           "Exit status: 0 success, 1 reading or writing failed, 2 usage error.\n";
}
