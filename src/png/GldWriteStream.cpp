/*
 * Collects small writes into a 64 KiB block and hands that block to the target TStream in one
 * call. The hand-over happens when the next write would overflow the block, or when WriteBuf or
 * FlushStream is called. SetWriteStream must come before any write, because the target starts as
 * null. The progress calls run in order: SetCallBackParam, StartCallBack, any number of
 * DoCallBack, then EndCallBack. Each result of CallBackProc becomes the stop flag, which turns
 * every later write into a no-op.
 */
#include "GldWriteStream.h"

#include <cstring>

namespace {
constexpr int kEndPercent = 100;
}

TGLDCustomWriteStream::TGLDCustomWriteStream()
    : buffer_(std::make_unique_for_overwrite<uint8_t[]>(kWriteBufferSize)) {}

TGLDCustomWriteStream::~TGLDCustomWriteStream() = default;

void TGLDCustomWriteStream::SetWriteStream(TStream& stream) {
    target_ = &stream;
    // Any bytes still buffered for the previous target are dropped, not written, so flush before
    // switching targets.
    bytesInBuffer_ = 0;
    totalWritten_ = 0;
}

void TGLDCustomWriteStream::MakeRoom(int count) {
    // With 65530 bytes buffered, a 6-byte append would reach 65536, which is over 65535, so the
    // buffer is emptied first. Appends are always shorter than kWriteBypassSize, so they fit in
    // the emptied buffer.
    if (bytesInBuffer_ + count > kMaxBufferedBytes) {
        WriteBuf();
    }
}

void TGLDCustomWriteStream::Append(const void* data, int count) {
    MakeRoom(count);
    std::memcpy(buffer_.get() + bytesInBuffer_, data, size_t(count));
    bytesInBuffer_ += count;
}

void TGLDCustomWriteStream::Write1Byte(uint8_t value) {
    if (!stop_) {
        Append(&value, 1);
    }
}

void TGLDCustomWriteStream::WriteWord(uint16_t value) {
    if (!stop_) {
        // Little-endian: 0x1234 is written as 0x34 then 0x12.
        const uint8_t bytes[2] = {uint8_t(value), uint8_t(value >> 8)};
        Append(bytes, 2);
    }
}

void TGLDCustomWriteStream::WriteDWord(uint32_t value) {
    if (!stop_) {
        const uint8_t bytes[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16),
                                  uint8_t(value >> 24)};
        Append(bytes, 4);
    }
}

void TGLDCustomWriteStream::WriteMWord(uint16_t value) {
    if (!stop_) {
        // Big-endian, the order PNG uses: 0x1234 is written as 0x12 then 0x34.
        const uint8_t bytes[2] = {uint8_t(value >> 8), uint8_t(value)};
        Append(bytes, 2);
    }
}

void TGLDCustomWriteStream::WriteMDWord(uint32_t value) {
    if (!stop_) {
        const uint8_t bytes[4] = {uint8_t(value >> 24), uint8_t(value >> 16), uint8_t(value >> 8),
                                  uint8_t(value)};
        Append(bytes, 4);
    }
}

void TGLDCustomWriteStream::WriteByte(const void* data, int64_t count) {
    if (stop_) {
        return;
    }
    // The stop flag stays set until StartCallBack clears it.
    if (count <= 0) {
        stop_ = true;
        return;
    }
    if (count < kWriteBypassSize) {
        Append(data, int(count));
        return;
    }
    // The buffer is emptied before the direct write, so the target receives the bytes in the order
    // they were written.
    WriteBuf();
    target_->WriteBuffer(data, count);
    totalWritten_ += count;
}

void TGLDCustomWriteStream::WriteBuf() {
    if (bytesInBuffer_ > 0) {
        target_->WriteBuffer(buffer_.get(), bytesInBuffer_);
        totalWritten_ += bytesInBuffer_;
    }
    bytesInBuffer_ = 0;
}

void TGLDCustomWriteStream::FlushStream() {
    if (bytesInBuffer_ > 0) {
        WriteBuf();
    }
}

void TGLDCustomWriteStream::SetCallBackParam(uint32_t, int64_t total, int percent) {
    progress_.OpenPhase(total, percent);
}

void TGLDCustomWriteStream::StartCallBack() {
    progress_.Start();
    stop_ = false;
    stop_ = CallBackProc(0);
}

void TGLDCustomWriteStream::DoCallBack(int64_t count) {
    // The count is scaled by Span over Divisor, multiplying first. The callback runs only when
    // Advance yields a value.
    if (const std::optional<int> value = progress_.Advance(count * progress_.Span() / progress_.Divisor())) {
        stop_ = CallBackProc(*value);
    }
}

void TGLDCustomWriteStream::EndCallBack() { stop_ = CallBackProc(kEndPercent); }

// This default never asks to stop.
bool TGLDCustomWriteStream::CallBackProc(int) { return false; }
