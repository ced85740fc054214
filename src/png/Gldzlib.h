#pragma once

#include <zlib.h>

#include <cstdint>
#include <functional>
#include <memory>

#include "PngTypes.h"

class TFastInflate;
struct TGLDZLIBInfo;

// Decoding: supply more compressed input (fill Buffer, point Stream.next_in at it and set
// Stream.avail_in). Encoding: take the ZLIBOutputBytes(info) bytes at Buffer away.
// 0 = go on; any other value stops the zlib call with that value.
using TGLDZLIBCallBack = std::function<int32_t(TGLDZLIBInfo& info)>;

// One zlib stream with its exchange buffer, held by a codec object. Idle (no buffer) or open from
// an Init to the matching Finish; an open record is closed by its destructor too.
struct TGLDZLIBInfo {
    static constexpr int kDefaultBufferSize = 0x6000;
    // Largest encoder buffer; larger or non-positive requests get kDefaultBufferSize.
    static constexpr int kMaxEncodeBufferSize = 0x3FFFF;
    // Look-ahead block of decoded bytes for short rows.
    static constexpr int kAheadSize = 0x10000;
    // Rows this long or longer are inflated straight into place: the copy out of the look-ahead
    // block then costs more than the inflater's call for the row.
    static constexpr int kStraightRowBytes = 512;

    TGLDZLIBInfo();
    TGLDZLIBInfo(const TGLDZLIBInfo&) = delete;
    TGLDZLIBInfo& operator=(const TGLDZLIBInfo&) = delete;
    ~TGLDZLIBInfo();

    // The codec object the callback serves.
    TGLDObject* Owner = nullptr;
    z_stream Stream{};
    // Compressed-data buffer; null while idle.
    std::unique_ptr<uint8_t[]> Buffer;
    int32_t BufferSize = 0;
    TGLDZLIBCallBack CallBack;

    // Decoding rows: bytes inflated ahead of the rows asked for, so that zlib runs on large
    // output blocks instead of one short row at a time. Bytes AheadStart..AheadEnd are waiting;
    // AheadFailure keeps a zlib failure met beyond them until a row needs the bytes it spoiled.
    std::unique_ptr<uint8_t[]> Ahead;
    int32_t AheadStart = 0;
    int32_t AheadEnd = 0;
    int32_t AheadFailure = 0;

    enum class TMode : uint8_t { Idle, Decoding, Encoding };
    TMode Mode = TMode::Idle;

    // Decoding: the fast inflater takes a stream with a 32 KiB window while its data is sound;
    // zlib takes any other, and the whole stream again once the fast one fails (see
    // ZLIBDecodeFastFailed). The two bytes of the zlib header are read here to choose.
    enum class TInflater : uint8_t { Header, Fast, Zlib };
    // On by default; off inflates through zlib alone.
    bool FastInflate = true;
    TInflater Inflater = TInflater::Zlib;
    std::unique_ptr<TFastInflate> Fast;
    uint8_t Header[2] = {};
    int HeaderBytes = 0;
    bool FastFailed = false;
};

// Row state of the PNG reader and writer. The codec owns the row buffers; the zlib bridge reads
// and writes through the pointers.
struct TVAROVEInfo : TGLDZLIBInfo {
    // Bytes of one filtered row including its filter-type byte.
    int32_t RowLength = 0;
    // Reader: filter-type byte then the row data. Writer: the raw row data, no type byte.
    uint8_t* CurrentRow = nullptr;
    // The row above, in the same form; all zero at the start of each image and interlace pass.
    uint8_t* PreviousRow = nullptr;
    // Bits of one PNG pixel (bit depth x samples).
    int32_t BitsPerPixel = 0;
    // Writer only (low byte used): a TPNGFilterType.
    int32_t FilterType = gpfNone;
    // Writer only: bit count of the bitmap written (1, 4, 8, 24 or 32).
    int32_t SourceBitCount = 0;
    // Writer only: RowLength bytes each, the line to compress and the line being tried.
    uint8_t* ChosenLine = nullptr;
    uint8_t* CandidateLine = nullptr;
    // Writer only: 256 counters; a local one is used when absent.
    uint32_t* Histogram = nullptr;
};

// Decoding: Init, one png_read_line per row of every pass, then Flush and Finish.
int ZLIBDecodeInit(TGLDZLIBInfo& info);
// Produces exactly count bytes at out. A negative result is a failure (zlib error, refused input,
// or a compressed stream that ends before count bytes); else 0 or zlib's positive code.
int ZLIBDecode(TGLDZLIBInfo& info, uint8_t* out, int count);
// Like ZLIBDecode, but may inflate beyond count bytes into the look-ahead block for the next
// calls. It asks the callback for input only when the count bytes cannot be made without it.
int ZLIBDecodeAhead(TGLDZLIBInfo& info, uint8_t* out, int count);
void ZLIBDecodeFlush(TGLDZLIBInfo& info);
// True after a failure met while the fast inflater ran (also a bad filter type in the rows it
// delivered): zlib may judge the data otherwise, so the caller decodes it again from its start
// after ZLIBDecodeRestartWithZlib.
bool ZLIBDecodeFastFailed(const TGLDZLIBInfo& info);
// Returns the decoder to the start of its stream with zlib alone, until the next ZLIBDecodeInit.
void ZLIBDecodeRestartWithZlib(TGLDZLIBInfo& info);
int ZLIBDecodeFinish(TGLDZLIBInfo& info);
// Inflates and unfilters one row into CurrentRow. 0, or negative on failure (also for a filter
// type above 4).
int png_read_line(TVAROVEInfo& info);

// Encoding: Init, one png_write_line per row of every pass, then Flush and Finish.
// level: zlib's 0..9 or -1 for its default; bufferSize outside 1..kMaxEncodeBufferSize gives
// kDefaultBufferSize.
int ZLIBEncodeInit(TGLDZLIBInfo& info, int level, int bufferSize);
int ZLIBEncode(TGLDZLIBInfo& info, const uint8_t* data, int count);
// Ends the compressed stream, handing every remaining byte to the callback (never an empty
// buffer), and resets the encoder for reuse.
int ZLIBEncodeFlush(TGLDZLIBInfo& info);
int ZLIBEncodeFinish(TGLDZLIBInfo& info);
// Filters CurrentRow by FilterType into ChosenLine and compresses it.
int png_write_line(TVAROVEInfo& info);

// Bytes waiting in the encoder's buffer: what the output callback takes.
inline int ZLIBOutputBytes(const TGLDZLIBInfo& info) { return info.BufferSize - int(info.Stream.avail_out); }
// Makes count bytes at data the decoder's input (for the input callback); they must stay in place
// until the decoder asks for more.
inline void ZLIBSetInput(TGLDZLIBInfo& info, const uint8_t* data, int count) {
    info.Stream.next_in = const_cast<Bytef*>(data);
    info.Stream.avail_in = uInt(count);
}
// Makes the first count bytes of the decoder's buffer its input (for the input callback).
inline void ZLIBSetInput(TGLDZLIBInfo& info, int count) { ZLIBSetInput(info, info.Buffer.get(), count); }
