#pragma once

#include <cstdint>
#include <memory>

#include "GldProgress.h"
#include "PngTypes.h"
#include "Stream.h"

// Buffered byte reader over a source stream, with little- and big-endian integers, skipping and a
// hard limit on the bytes consumed. Soft conditions never raise: reading past the data sets the
// sticky end-of-data flag, a zero-length request the stop flag; while either is set every read
// does nothing and returns 0. A memory-stream source is read in place.
class TGLDCustomReadStream : public TGLDObject {
public:
    static constexpr int kReadBufferSize = 65536;
    // A MacBinary header is this long; it is recognised by a 0 byte at its start and at offset 74.
    static constexpr int kMacBinaryHeaderSize = 128;
    static constexpr int kMacBinaryZeroOffset = 74;

    // Progress modes of SetCallBackParam.
    static constexpr uint32_t kProgressByPosition = 0;
    static constexpr uint32_t kProgressByCount = 1;

    TGLDCustomReadStream();
    ~TGLDCustomReadStream() override;

    // Binds the source from its current position; size <= 0 means the rest of the stream.
    void SetLoadStream(TStream& stream, int64_t size);
    // Frees the buffer and leaves the source just behind the last byte consumed.
    void FlushStream();
    // Refill: the first keep bytes of the buffer are unconsumed data moved there by the caller.
    void ReadBuf(int keep);

    uint8_t Read1Byte();
    uint16_t ReadWord();
    uint32_t ReadDWord();
    uint16_t ReadMWord();
    uint32_t ReadMDword();
    void ReadByte(void* dest, int64_t count);
    void ReadSkipByte(int64_t count);
    // Consumes count bytes that are already buffered (always so for a memory source) and returns
    // where they lie, valid until the next read; null, consuming nothing, when they are not all
    // buffered or a flag is set. Saves the copy of large blocks such as compressed image data.
    const uint8_t* ReadInPlace(int64_t count);

    // A place in the data to come back to, with the flags as they were there.
    struct TReadMark {
        int64_t Position = 0;
        bool Stop = false;
        bool EndOfData = false;
    };
    TReadMark Mark() const { return {position_, stop_, endOfData_}; }
    // Reads again from a mark taken earlier.
    void ReturnTo(const TReadMark& mark);

    // mode kProgressByPosition measures the phase by the read position over the data size, any
    // other mode by the count given to DoCallBack over total.
    void SetCallBackParam(uint32_t mode, int64_t total, int percent);
    void StartCallBack();
    void DoCallBack(int64_t count);
    void EndCallBack();
    // Receives every new progress value; true asks to stop.
    virtual bool CallBackProc(int percent);

    bool StopFlag() const { return stop_; }
    bool EndOfData() const { return endOfData_; }
    // Bytes consumed since the start position.
    int64_t Position() const { return position_; }
    int64_t DataSize() const { return dataSize_; }
    int64_t StartPosition() const { return startPosition_; }
    int BytesInBuffer() const { return bytesInBuffer_; }
    const TGLDProgressPhases& Progress() const { return progress_; }

    // Look for a 128-byte MacBinary header at the start of the data.
    bool CheckMacBinary = false;

private:
    // False (and the end-of-data flag set) when count more bytes would pass the data size.
    bool Available(int64_t count);
    // Makes at least count bytes available at the read pointer (count <= 4).
    void EnsureBuffered(int count);
    void Consume(int64_t count);
    // Consumes the next count bytes (count <= 4) and returns where they lie, valid until the next
    // read; null when they would pass the data size or a flag is set.
    const uint8_t* TakeBuffered(int count);
    void SkipMacBinaryHeader();

    TGLDProgressPhases progress_;
    uint32_t progressMode_ = kProgressByPosition;
    int64_t phaseStartPosition_ = 0;
    int64_t dataSize_ = 0;
    int64_t position_ = 0;
    const uint8_t* readPointer_ = nullptr;
    std::unique_ptr<uint8_t[]> buffer_;
    int bytesInBuffer_ = 0;
    int64_t startPosition_ = 0;
    bool stop_ = false;
    bool endOfData_ = false;
    // The source is a memory stream, read where its data lies.
    bool inPlace_ = false;
    TStream* source_ = nullptr;
};
