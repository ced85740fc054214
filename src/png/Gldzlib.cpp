#include "Gldzlib.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "FastInflate.h"
#include "PngFilters.h"

namespace {
constexpr int kFailure = -1;
// A compressed stream that ends, or asks for a preset dictionary, before the output is complete.
constexpr int kStreamEndedEarly = Z_DATA_ERROR;
constexpr int kFilterTypeMask = 0xFF;
// Palette-like sources (1 and 8 bits) favour the unfiltered line; 4-bit sources always keep it.
constexpr int kMonochromeBitCount = 1;
constexpr int kByteBitCount = 8;
constexpr int kNoChoiceBitCount = 4;

// The zlib header: compression method and window in the first byte, check bits and the preset
// dictionary flag in the second.
constexpr int kZlibHeaderSize = 2;
constexpr int kDeflateMethod = 8;
constexpr int kMethodMask = 0x0F;
constexpr int kWindowInfoShift = 4;
// A 32 KiB window, the only one the fast inflater keeps to: zlib refuses distances beyond a smaller
// window only as far as its output buffers let it notice.
constexpr int kLargestWindowInfo = 7;
constexpr int kPresetDictionaryFlag = 0x20;
constexpr int kHeaderCheckDivisor = 31;

void ResetInflaters(TGLDZLIBInfo& info) {
    info.HeaderBytes = 0;
    info.FastFailed = false;
    if (info.Fast) {
        info.Fast->Reset();
    }
    info.Inflater = info.Fast ? TGLDZLIBInfo::TInflater::Header : TGLDZLIBInfo::TInflater::Zlib;
}

// Ends whichever zlib stream is open and frees the buffer; the result of inflateEnd or
// deflateEnd, or Z_OK when nothing was open.
int CloseStream(TGLDZLIBInfo& info) {
    int result = Z_OK;
    switch (info.Mode) {
        case TGLDZLIBInfo::TMode::Decoding:
            result = inflateEnd(&info.Stream);
            break;
        case TGLDZLIBInfo::TMode::Encoding:
            result = deflateEnd(&info.Stream);
            break;
        case TGLDZLIBInfo::TMode::Idle:
            break;
    }
    info.Mode = TGLDZLIBInfo::TMode::Idle;
    info.Buffer.reset();
    info.BufferSize = 0;
    info.Ahead.reset();
    info.AheadStart = info.AheadEnd = info.AheadFailure = 0;
    info.Fast.reset();
    ResetInflaters(info);
    return result;
}

bool AllocateBuffer(TGLDZLIBInfo& info, int size) {
    info.Buffer.reset(new (std::nothrow) uint8_t[size_t(size)]);
    info.BufferSize = info.Buffer ? size : 0;
    return info.Buffer != nullptr;
}

// Hands the filled part of the buffer to the callback and restarts output at the buffer's start.
int TakeOutput(TGLDZLIBInfo& info) {
    const int result = info.CallBack ? info.CallBack(info) : kFailure;
    info.Stream.next_out = info.Buffer.get();
    info.Stream.avail_out = uInt(info.BufferSize);
    return result;
}

// Asks the callback for input until some arrives; a callback that supplies nothing must advance
// through its source, so that it ends with a non-zero result. The fast inflater may hold output of
// input it has taken already, maybe the stream's last; it delivers that first.
int FetchInput(TGLDZLIBInfo& info) {
    if (info.Inflater == TGLDZLIBInfo::TInflater::Fast && info.Fast->OutputWaiting()) {
        return Z_OK;
    }
    while (info.Stream.avail_in == 0) {
        const int result = info.CallBack ? info.CallBack(info) : kFailure;
        if (result != 0) {
            return result;
        }
    }
    return Z_OK;
}

// True for a zlib header that the fast inflater decodes exactly as zlib does.
bool FastHeader(const uint8_t* header) {
    const bool deflate = (header[0] & kMethodMask) == kDeflateMethod;
    const bool largestWindow = header[0] >> kWindowInfoShift == kLargestWindowInfo;
    const bool checked = (header[0] << 8 | header[1]) % kHeaderCheckDivisor == 0;
    return deflate && largestWindow && checked && (header[1] & kPresetDictionaryFlag) == 0;
}

// Hands the header to zlib as if it had come first in zlib's input; zlib's result.
int HeaderToZlib(TGLDZLIBInfo& info) {
    z_stream& stream = info.Stream;
    Bytef* const nextIn = stream.next_in;
    const uInt availIn = stream.avail_in;
    stream.next_in = info.Header;
    stream.avail_in = kZlibHeaderSize;
    const int result = inflate(&stream, Z_NO_FLUSH);
    stream.next_in = nextIn;
    stream.avail_in = availIn;
    return result == Z_BUF_ERROR ? Z_OK : result;
}

// One inflate call of whichever inflater runs; zlib's result codes.
int InflateStep(TGLDZLIBInfo& info) {
    z_stream& stream = info.Stream;
    switch (info.Inflater) {
        case TGLDZLIBInfo::TInflater::Header:
            while (info.HeaderBytes < kZlibHeaderSize && stream.avail_in > 0) {
                info.Header[info.HeaderBytes++] = *stream.next_in++;
                --stream.avail_in;
            }
            if (info.HeaderBytes < kZlibHeaderSize) {
                return Z_OK;
            }
            if (FastHeader(info.Header)) {
                info.Inflater = TGLDZLIBInfo::TInflater::Fast;
                return Z_OK;
            }
            info.Inflater = TGLDZLIBInfo::TInflater::Zlib;
            return HeaderToZlib(info);
        case TGLDZLIBInfo::TInflater::Fast:
            switch (info.Fast->Inflate(stream)) {
                case TFastInflate::TResult::Going:
                    return Z_OK;
                case TFastInflate::TResult::Ended:
                    return Z_STREAM_END;
                case TFastInflate::TResult::Failed:
                    return Z_DATA_ERROR;
            }
            return Z_DATA_ERROR;
        case TGLDZLIBInfo::TInflater::Zlib:
            break;
    }
    return inflate(&stream, Z_NO_FLUSH);
}

// Passes a decoding result on, noting a failure met before zlib alone had the data.
int DecodeResult(TGLDZLIBInfo& info, int result) {
    if (result < 0 && info.Inflater != TGLDZLIBInfo::TInflater::Zlib) {
        info.FastFailed = true;
    }
    return result;
}

// Inflates into the empty look-ahead block until it holds at least needed bytes, fetching input
// only while it holds fewer. A failure met after that is kept for later; 0, or a failure.
int FillAhead(TGLDZLIBInfo& info, int needed) {
    z_stream& stream = info.Stream;
    info.AheadStart = info.AheadEnd = 0;
    stream.next_out = info.Ahead.get();
    stream.avail_out = uInt(TGLDZLIBInfo::kAheadSize);
    while (info.AheadEnd < needed) {
        const int input = FetchInput(info);
        if (input != Z_OK) {
            return input;
        }
        const uInt inBefore = stream.avail_in;
        const uInt outBefore = stream.avail_out;
        const int result = InflateStep(info);
        info.AheadEnd = TGLDZLIBInfo::kAheadSize - int(stream.avail_out);
        const bool stuck = stream.avail_in == inBefore && stream.avail_out == outBefore;
        const bool ended = result < 0 || result == Z_STREAM_END || result == Z_NEED_DICT || stuck;
        if (!ended) {
            continue;
        }
        const int failure = result < 0 ? result : kStreamEndedEarly;
        // The fast inflater may write the bytes of a bad match before it reports it, so none of
        // its bytes from the failing call are trusted.
        const bool fastFailure = result < 0 && info.Inflater == TGLDZLIBInfo::TInflater::Fast;
        if (info.AheadEnd < needed || fastFailure) {
            return failure;
        }
        info.AheadFailure = failure;
    }
    return Z_OK;
}

int DecodeInto(TGLDZLIBInfo& info, uint8_t* out, int count) {
    if (info.Mode != TGLDZLIBInfo::TMode::Decoding) {
        return Z_STREAM_ERROR;
    }
    z_stream& stream = info.Stream;
    stream.next_out = out;
    stream.avail_out = uInt(count > 0 ? count : 0);
    int result = Z_OK;
    while (stream.avail_out > 0) {
        const int input = FetchInput(info);
        if (input != Z_OK) {
            return input;
        }
        const uInt inBefore = stream.avail_in;
        const uInt outBefore = stream.avail_out;
        result = InflateStep(info);
        if (result < 0) {
            return result;
        }
        const bool stuck = stream.avail_in == inBefore && stream.avail_out == outBefore;
        if (stream.avail_out > 0 && (result == Z_STREAM_END || result == Z_NEED_DICT || stuck)) {
            return kStreamEndedEarly;
        }
    }
    return result;
}

int DecodeAheadInto(TGLDZLIBInfo& info, uint8_t* out, int count) {
    if (info.Mode != TGLDZLIBInfo::TMode::Decoding) {
        return Z_STREAM_ERROR;
    }
    while (count > 0) {
        const int ready = std::min(info.AheadEnd - info.AheadStart, count);
        if (ready > 0) {
            std::memcpy(out, info.Ahead.get() + info.AheadStart, size_t(ready));
            info.AheadStart += ready;
            out += ready;
            count -= ready;
            continue;
        }
        if (info.AheadFailure != 0) {
            return info.AheadFailure;
        }
        if (count >= TGLDZLIBInfo::kStraightRowBytes) {
            return DecodeInto(info, out, count);
        }
        const int result = FillAhead(info, count);
        if (result != Z_OK) {
            return result;
        }
    }
    return Z_OK;
}

// Fills the chosen line with the filtered current row, by FilterType: one fixed filter, or the
// histogram choice of gpfJust.
void ChooseFilter(TVAROVEInfo& info) {
    const int filterType = info.FilterType & kFilterTypeMask;
    const int length = info.RowLength - 1;
    const int bytesPerPixel = FilterBytesPerPixel(info.BitsPerPixel);
    if (filterType == gpfNone || filterType > gpfPaeth) {
        FilterRow(kRowFilterNone, info.CurrentRow, info.PreviousRow, length, bytesPerPixel, info.ChosenLine);
        return;
    }
    if (filterType != gpfJust) {
        const auto filter = TPNGRowFilter(filterType - gpfNone);
        FilterRow(filter, info.CurrentRow, info.PreviousRow, length, bytesPerPixel, info.ChosenLine);
        return;
    }

    FilterRow(kRowFilterNone, info.CurrentRow, info.PreviousRow, length, bytesPerPixel, info.ChosenLine);
    const TLineScore none = ScoreLine(info.ChosenLine, info.RowLength, info.BitsPerPixel, info.Histogram);
    if (none.Decisive || info.SourceBitCount == kNoChoiceBitCount) {
        return;
    }
    const bool favourNone =
        info.SourceBitCount == kMonochromeBitCount || info.SourceBitCount == kByteBitCount;
    int64_t best = favourNone ? none.Value * 2 : none.Value;
    for (int filter = kRowFilterSub; filter < kRowFilterCount; ++filter) {
        FilterRow(TPNGRowFilter(filter), info.CurrentRow, info.PreviousRow, length, bytesPerPixel,
                  info.CandidateLine);
        const TLineScore candidate =
            ScoreLine(info.CandidateLine, info.RowLength, info.BitsPerPixel, info.Histogram);
        if (candidate.Decisive) {
            std::swap(info.ChosenLine, info.CandidateLine);
            return;
        }
        // Equal scores keep the earlier filter.
        if (candidate.Value > best) {
            std::swap(info.ChosenLine, info.CandidateLine);
            best = candidate.Value;
        }
    }
}
}  // namespace

TGLDZLIBInfo::TGLDZLIBInfo() = default;

TGLDZLIBInfo::~TGLDZLIBInfo() { CloseStream(*this); }

int ZLIBDecodeInit(TGLDZLIBInfo& info) {
    CloseStream(info);
    if (!AllocateBuffer(info, TGLDZLIBInfo::kDefaultBufferSize)) {
        return kFailure;
    }
    info.Stream = z_stream{};
    info.Stream.next_in = info.Buffer.get();
    info.Stream.avail_in = 0;
    info.Ahead.reset(new (std::nothrow) uint8_t[TGLDZLIBInfo::kAheadSize]);
    if (!info.Ahead || inflateInit(&info.Stream) != Z_OK) {
        info.Buffer.reset();
        info.BufferSize = 0;
        info.Ahead.reset();
        return kFailure;
    }
    // Chunk CRCs are not verified either; skipping the Adler-32 saves a pass over every byte.
    inflateValidate(&info.Stream, 0);
    if (info.FastInflate) {
        info.Fast = TFastInflate::Create();
    }
    ResetInflaters(info);
    info.Mode = TGLDZLIBInfo::TMode::Decoding;
    return 0;
}

int ZLIBDecode(TGLDZLIBInfo& info, uint8_t* out, int count) {
    return DecodeResult(info, DecodeInto(info, out, count));
}

int ZLIBDecodeAhead(TGLDZLIBInfo& info, uint8_t* out, int count) {
    return DecodeResult(info, DecodeAheadInto(info, out, count));
}

void ZLIBDecodeFlush(TGLDZLIBInfo& info) {
    if (info.Mode != TGLDZLIBInfo::TMode::Decoding) {
        return;
    }
    info.AheadStart = info.AheadEnd = info.AheadFailure = 0;
    inflateReset(&info.Stream);
    ResetInflaters(info);
    info.Stream.next_in = info.Buffer.get();
    info.Stream.avail_in = 0;
}

bool ZLIBDecodeFastFailed(const TGLDZLIBInfo& info) { return info.FastFailed; }

void ZLIBDecodeRestartWithZlib(TGLDZLIBInfo& info) {
    info.Fast.reset();
    ZLIBDecodeFlush(info);
}

int ZLIBDecodeFinish(TGLDZLIBInfo& info) { return CloseStream(info); }

int png_read_line(TVAROVEInfo& info) {
    if (info.RowLength < 1) {
        return kFailure;
    }
    const int result = ZLIBDecodeAhead(info, info.CurrentRow, info.RowLength);
    if (result < 0) {
        return result;
    }
    const bool known = UnfilterRow(info.CurrentRow[0], info.CurrentRow + 1, info.PreviousRow + 1,
                                   info.RowLength - 1, FilterBytesPerPixel(info.BitsPerPixel));
    // The fast inflater accepts some code tables that zlib refuses and inflates garbage from them
    // before it fails, so a bad filter type it delivered is zlib's to judge too.
    return known ? 0 : DecodeResult(info, kFailure);
}

int ZLIBEncodeInit(TGLDZLIBInfo& info, int level, int bufferSize) {
    const int size = (bufferSize <= 0 || bufferSize > TGLDZLIBInfo::kMaxEncodeBufferSize)
                         ? TGLDZLIBInfo::kDefaultBufferSize
                         : bufferSize;
    CloseStream(info);
    if (!AllocateBuffer(info, size)) {
        return kFailure;
    }
    info.Stream = z_stream{};
    info.Stream.next_out = info.Buffer.get();
    info.Stream.avail_out = uInt(size);
    if (deflateInit(&info.Stream, level) != Z_OK) {
        info.Buffer.reset();
        info.BufferSize = 0;
        return kFailure;
    }
    info.Mode = TGLDZLIBInfo::TMode::Encoding;
    return 0;
}

int ZLIBEncode(TGLDZLIBInfo& info, const uint8_t* data, int count) {
    if (info.Mode != TGLDZLIBInfo::TMode::Encoding) {
        return Z_STREAM_ERROR;
    }
    z_stream& stream = info.Stream;
    stream.next_in = const_cast<Bytef*>(data);
    stream.avail_in = uInt(count > 0 ? count : 0);
    while (stream.avail_in > 0) {
        const int result = deflate(&stream, Z_NO_FLUSH);
        if (result < 0) {
            return result;
        }
        if (stream.avail_out == 0) {
            const int taken = TakeOutput(info);
            if (taken != 0) {
                return taken;
            }
        }
    }
    return Z_OK;
}

int ZLIBEncodeFlush(TGLDZLIBInfo& info) {
    if (info.Mode != TGLDZLIBInfo::TMode::Encoding) {
        return kFailure;
    }
    z_stream& stream = info.Stream;
    stream.avail_in = 0;
    for (;;) {
        const uInt outBefore = stream.avail_out;
        const int result = deflate(&stream, Z_FINISH);
        if (result < 0) {
            return kFailure;
        }
        if (result == Z_STREAM_END) {
            break;
        }
        if (stream.avail_out == 0) {
            const int taken = TakeOutput(info);
            if (taken != 0) {
                return taken;
            }
        } else if (stream.avail_out == outBefore) {
            return kFailure;
        }
    }
    const int result = ZLIBOutputBytes(info) > 0 ? TakeOutput(info) : 0;
    deflateReset(&stream);
    return result;
}

int ZLIBEncodeFinish(TGLDZLIBInfo& info) { return CloseStream(info); }

int png_write_line(TVAROVEInfo& info) {
    if (info.RowLength < 1 || info.ChosenLine == nullptr || info.CandidateLine == nullptr) {
        return kFailure;
    }
    ChooseFilter(info);
    return ZLIBEncode(info, info.ChosenLine, info.RowLength);
}
