#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "Exception.h"

// Root of the codec's stream objects; events name their sender through it.
class TGLDObject {
public:
    TGLDObject() = default;
    TGLDObject(const TGLDObject&) = delete;
    TGLDObject& operator=(const TGLDObject&) = delete;
    virtual ~TGLDObject() = default;
};

// Time of a tIME chunk. Year is in host byte order; the others are as in the file.
struct TPNGTime {
    uint16_t Year = 0;
    uint8_t Month = 0;
    uint8_t Day = 0;
    uint8_t Hour = 0;
    uint8_t Minute = 0;
    uint8_t Second = 0;
    friend bool operator==(const TPNGTime&, const TPNGTime&) = default;
};

TPNGTime PNGTime(uint16_t year, uint8_t month, uint8_t day, uint8_t hour, uint8_t minute, uint8_t second);
// The current time in UTC.
TPNGTime SystemPNGTime();

// cHRM values in chunk order, each the chromaticity x 100,000.
struct TPNGChromaticities {
    uint32_t WhiteX = 0;
    uint32_t WhiteY = 0;
    uint32_t RedX = 0;
    uint32_t RedY = 0;
    uint32_t GreenX = 0;
    uint32_t GreenY = 0;
    uint32_t BlueX = 0;
    uint32_t BlueY = 0;
    friend bool operator==(const TPNGChromaticities&, const TPNGChromaticities&) = default;
};

// The four data bytes of a gIFg chunk exactly as in the file.
struct TPNGGIFExtension {
    uint8_t DisposalMethod = 0;
    uint8_t UserInputFlag = 0;
    // Big-endian, in hundredths of a second.
    std::array<uint8_t, 2> DelayTime{};
    friend bool operator==(const TPNGGIFExtension&, const TPNGGIFExtension&) = default;
};
static_assert(sizeof(TPNGGIFExtension) == 4, "gIFg data is copied as four bytes");

// Layer record carried in the private tpNg chunk; the codec only copies the numbers.
struct TVAROVELayerData {
    std::string Name;
    std::array<int32_t, 4> Values{};
    std::array<int16_t, 2> ShortValues{};
    friend bool operator==(const TVAROVELayerData&, const TVAROVELayerData&) = default;
};

enum TPNGInterlaceType : uint8_t { gptNone, gptAdam7 };
enum TPNGUnitSpecifier : uint8_t { gpuAspect, gpuMeter, gpuInch };

// gpfJust chooses a filter per row; the others name the one filter used for every row.
// Values above gpfPaeth behave as gpfNone.
enum TPNGFilterType : uint8_t { gpfJust, gpfNone, gpfSub, gpfUp, gpfAvg, gpfPaeth };

enum TPNGCompressLevel : uint8_t { gplNone, gplDefault, gplSpeed, gplBest };

// zlib level of a compression level: 0, zlib's default (-1), 1 or 9.
int PNGCompressLevelToZLIB(TPNGCompressLevel level);

// Called once per image row with the row's bytes (filter byte excluded) to decode them on reading
// or encode them on writing, in place. lineno counts rows from 0 across all interlace passes.
using TPNGDECodeEvent = std::function<void(TGLDObject& sender, uint8_t* pbuf, int buflen, int lineno,
                                           const std::string& password)>;
// Asks for the password of an encoded file; the handler may change it.
using TPNGPasswordEvent = std::function<void(TGLDObject& sender, std::string& password)>;

// Errors of the PNG codec; the message is English text shown as it stands.
class EVAROVE : public Exception {
public:
    using Exception::Exception;
};
