#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "GldProgress.h"
#include "PngTypes.h"
#include "Stream.h"

// Buffered byte writer into a target stream, with little- and big-endian integers. A zero-length
// request sets the stop flag; while it is set every write does nothing.
class TGLDCustomWriteStream : public TGLDObject {
public:
    static constexpr int kWriteBufferSize = 65536;
    // The buffer never holds more than this.
    static constexpr int kMaxBufferedBytes = kWriteBufferSize - 1;
    // Blocks of at least this size go straight to the target.
    static constexpr int kWriteBypassSize = 65520;

    TGLDCustomWriteStream();
    ~TGLDCustomWriteStream() override;

    void SetWriteStream(TStream& stream);
    void Write1Byte(uint8_t value);
    void WriteWord(uint16_t value);
    void WriteDWord(uint32_t value);
    void WriteMWord(uint16_t value);
    void WriteMDWord(uint32_t value);
    void WriteByte(const void* data, int64_t count);
    // Hands the buffered bytes to the target.
    void WriteBuf();
    void FlushStream();

    // The mode is always "by count": the phase is measured by DoCallBack's count over total.
    void SetCallBackParam(uint32_t mode, int64_t total, int percent);
    void StartCallBack();
    void DoCallBack(int64_t count);
    void EndCallBack();
    // Receives every new progress value; true asks to stop.
    virtual bool CallBackProc(int percent);

    bool StopFlag() const { return stop_; }
    int BytesInBuffer() const { return bytesInBuffer_; }
    // Bytes handed to the target stream so far.
    int64_t TotalWritten() const { return totalWritten_; }
    const TGLDProgressPhases& Progress() const { return progress_; }

    // Handed to the progress event; nothing in the codec sets it.
    std::string ProgressMessage;

private:
    // Empties the buffer when count more bytes would pass kMaxBufferedBytes.
    void MakeRoom(int count);
    void Append(const void* data, int count);

    TGLDProgressPhases progress_;
    int bytesInBuffer_ = 0;
    int64_t totalWritten_ = 0;
    std::unique_ptr<uint8_t[]> buffer_;
    TStream* target_ = nullptr;
    bool stop_ = false;
};
