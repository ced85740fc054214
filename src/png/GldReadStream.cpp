/*
 * Implements the reader. SetLoadStream binds the source and either fills the 64 KiB buffer or
 * points into a memory stream's data. The reads take bytes at the read pointer and refill from the
 * source when too few are buffered. position_ counts from startPosition_ and is checked against
 * dataSize_ before each read, and FlushStream sets the source back to that point. Progress runs in
 * a fixed order: StartCallBack, then SetCallBackParam for each phase, DoCallBack within it, and
 * EndCallBack. CallBackProc's answer becomes the stop flag.
 */
#include "GldReadStream.h"

#include <algorithm>
#include <cstring>

#include "MemoryStream.h"

namespace {
constexpr int kEndPercent = 100;
}

TGLDCustomReadStream::TGLDCustomReadStream() = default;

TGLDCustomReadStream::~TGLDCustomReadStream() = default;

void TGLDCustomReadStream::SetLoadStream(TStream& stream, int64_t size) {
    source_ = &stream;
    startPosition_ = stream.Position();
    // Clamped at 0 so that a source already past its end gives empty data, not a negative size.
    const int64_t rest = std::max<int64_t>(stream.Size() - startPosition_, 0);
    dataSize_ = size > 0 ? size : rest;
    position_ = 0;
    stop_ = false;
    endOfData_ = false;
    readPointer_ = nullptr;
    bytesInBuffer_ = 0;
    inPlace_ = false;
    // With empty data the end flag is set at once, so every read returns 0 without touching the
    // source.
    if (dataSize_ <= 0) {
        endOfData_ = true;
        return;
    }
    auto* memory = dynamic_cast<TMemoryStream*>(&stream);
    inPlace_ = memory != nullptr;
    if (memory) {
        // In place: the whole data counts as buffered. A size beyond the memory would read past it.
        dataSize_ = std::min(dataSize_, rest);
        readPointer_ = memory->Memory() + startPosition_;
        // The buffered count is an int, so a memory source longer than INT32_MAX bytes is read
        // only up to that length.
        bytesInBuffer_ = int(std::min<int64_t>(dataSize_, INT32_MAX));
        dataSize_ = bytesInBuffer_;
        if (dataSize_ <= 0) {
            endOfData_ = true;
            return;
        }
    } else {
        // The first buffer is filled now so that the MacBinary check can look at the leading
        // bytes.
        ReadBuf(0);
    }
    SkipMacBinaryHeader();
}

void TGLDCustomReadStream::SkipMacBinaryHeader() {
    // The data must be longer than the header (129 bytes or more) so that something is left after
    // skipping it.
    if (!CheckMacBinary || dataSize_ <= kMacBinaryHeaderSize) {
        return;
    }
    if (readPointer_[0] == 0 && readPointer_[kMacBinaryZeroOffset] == 0) {
        Consume(kMacBinaryHeaderSize);
    }
}

void TGLDCustomReadStream::FlushStream() {
    buffer_.reset();
    readPointer_ = nullptr;
    bytesInBuffer_ = 0;
    if (source_ != nullptr) {
        // This uses consumed bytes, not buffered ones, so bytes read ahead into the buffer are
        // given back to the source.
        source_->SetPosition(startPosition_ + position_);
    }
}

void TGLDCustomReadStream::ReadBuf(int keep) {
    if (!buffer_) {
        buffer_ = std::make_unique_for_overwrite<uint8_t[]>(kReadBufferSize);
    }
    // Example: with 100000 bytes of data, position 65534 and keep 2, this reads min(65534, 100000
    // - 65534 - 2) = 34464 bytes; a negative result is clamped to 0 below.
    const int64_t wanted = std::min<int64_t>(kReadBufferSize - keep, dataSize_ - position_ - keep);
    const int64_t count = std::max<int64_t>(wanted, 0);
    source_->ReadBuffer(buffer_.get() + keep, count);
    bytesInBuffer_ = keep + int(count);
    readPointer_ = buffer_.get();
}

bool TGLDCustomReadStream::Available(int64_t count) {
    if (stop_ || endOfData_) {
        return false;
    }
    // This is sticky: after one request fails, even a smaller one returns nothing until ReturnTo
    // restores the flag.
    if (position_ + count > dataSize_) {
        endOfData_ = true;
        return false;
    }
    return true;
}

void TGLDCustomReadStream::EnsureBuffered(int count) {
    if (bytesInBuffer_ >= count) {
        return;
    }
    // Only a file source gets here: a memory source holds all its data.
    std::memmove(buffer_.get(), readPointer_, size_t(bytesInBuffer_));
    ReadBuf(bytesInBuffer_);
}

void TGLDCustomReadStream::Consume(int64_t count) {
    readPointer_ += count;
    bytesInBuffer_ -= int(count);
    position_ += count;
}

uint8_t TGLDCustomReadStream::Read1Byte() {
    if (!Available(1)) {
        return 0;
    }
    // Available has already made sure the byte lies within the data, so the refill is sure to
    // deliver it.
    if (bytesInBuffer_ == 0) {
        ReadBuf(0);
    }
    const uint8_t value = readPointer_[0];
    Consume(1);
    return value;
}

const uint8_t* TGLDCustomReadStream::TakeBuffered(int count) {
    if (!Available(count)) {
        return nullptr;
    }
    EnsureBuffered(count);
    const uint8_t* bytes = readPointer_;
    Consume(count);
    return bytes;
}

uint16_t TGLDCustomReadStream::ReadWord() {
    const uint8_t* p = TakeBuffered(2);
    // Little-endian: the bytes 0x34 0x12 give 0x1234.
    return p ? uint16_t(p[0] | p[1] << 8) : 0;
}

uint32_t TGLDCustomReadStream::ReadDWord() {
    const uint8_t* p = TakeBuffered(4);
    return p ? uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24 : 0;
}

uint16_t TGLDCustomReadStream::ReadMWord() {
    const uint8_t* p = TakeBuffered(2);
    // Big-endian: the bytes 0x12 0x34 give 0x1234.
    return p ? uint16_t(p[0] << 8 | p[1]) : 0;
}

uint32_t TGLDCustomReadStream::ReadMDword() {
    const uint8_t* p = TakeBuffered(4);
    return p ? uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]) : 0;
}

const uint8_t* TGLDCustomReadStream::ReadInPlace(int64_t count) {
    if (stop_ || endOfData_ || count <= 0 || count > bytesInBuffer_ || position_ + count > dataSize_) {
        return nullptr;
    }
    const uint8_t* data = readPointer_;
    Consume(count);
    return data;
}

void TGLDCustomReadStream::ReadByte(void* dest, int64_t count) {
    if (stop_ || endOfData_) {
        return;
    }
    // A zero or negative count sets the stop flag rather than the end flag, and ends all reading.
    if (count <= 0) {
        stop_ = true;
        return;
    }
    if (!Available(count)) {
        return;
    }
    auto* out = static_cast<uint8_t*>(dest);
    if (count <= bytesInBuffer_) {
        std::memcpy(out, readPointer_, size_t(count));
        Consume(count);
        return;
    }
    // The buffered remainder is copied first and the rest comes from the source.
    const int buffered = bytesInBuffer_;
    std::memcpy(out, readPointer_, size_t(buffered));
    Consume(buffered);
    out += buffered;
    int64_t rest = count - buffered;
    if (rest >= kReadBufferSize) {
        // Large blocks go straight to the destination; only the last buffer's worth is buffered.
        const int64_t direct = rest - kReadBufferSize;
        source_->ReadBuffer(out, direct);
        position_ += direct;
        out += direct;
        rest -= direct;
    }
    // ReadBuf delivers at least rest bytes, because Available checked that the data holds them;
    // any surplus stays buffered for later reads.
    ReadBuf(0);
    std::memcpy(out, readPointer_, size_t(rest));
    Consume(rest);
}

void TGLDCustomReadStream::ReturnTo(const TReadMark& mark) {
    if (inPlace_) {
        // In place, going back only moves the pointer within the memory. A file source is sought
        // to the mark instead, and its buffer is emptied so that the next read refills it.
        readPointer_ -= position_ - mark.Position;
        bytesInBuffer_ += int(position_ - mark.Position);
    } else {
        source_->SetPosition(startPosition_ + mark.Position);
        readPointer_ = buffer_.get();
        bytesInBuffer_ = 0;
    }
    position_ = mark.Position;
    stop_ = mark.Stop;
    endOfData_ = mark.EndOfData;
}

void TGLDCustomReadStream::ReadSkipByte(int64_t count) {
    if (stop_ || endOfData_) {
        return;
    }
    if (count <= 0) {
        stop_ = true;
        return;
    }
    if (!Available(count)) {
        return;
    }
    if (count <= bytesInBuffer_) {
        Consume(count);
        return;
    }
    // The seek skips only the part not yet buffered; the buffer is then empty, so the next read
    // refills from the new place.
    source_->Seek(count - bytesInBuffer_, TSeekOrigin::soCurrent);
    position_ += count;
    readPointer_ = buffer_.get();
    bytesInBuffer_ = 0;
}

void TGLDCustomReadStream::SetCallBackParam(uint32_t mode, int64_t total, int percent) {
    progressMode_ = mode;
    // By position, the phase is measured from where reading stands now, with the whole data size
    // as divisor.
    if (mode == kProgressByPosition) {
        phaseStartPosition_ = position_;
        progress_.OpenPhase(dataSize_, percent);
    } else {
        progress_.OpenPhase(total, percent);
    }
}

void TGLDCustomReadStream::StartCallBack() {
    progress_.Start();
    stop_ = false;
    // The callback's answer to the 0 report decides whether reading goes on.
    stop_ = CallBackProc(0);
}

void TGLDCustomReadStream::DoCallBack(int64_t count) {
    const int64_t span = progress_.Span();
    const int64_t divisor = progress_.Divisor();
    int64_t phaseValue = 0;
    if (progressMode_ == kProgressByPosition) {
        // Example: with a 39-point span, 5000 bytes read since the phase opened and 10000 bytes of
        // data, this gives 39 * 5000 / 10000 = 19.
        phaseValue = span * (position_ - phaseStartPosition_) / divisor;
    } else {
        // A count at or beyond the total is clamped to the whole span, so an overshoot never
        // reaches into the next phase.
        phaseValue = count >= divisor ? span : count * span / divisor;
    }
    // Only a value above the last one reported reaches CallBackProc, so repeated calls at the same
    // place report nothing.
    if (const std::optional<int> value = progress_.Advance(phaseValue)) {
        stop_ = CallBackProc(*value);
    }
}

// The end is always reported as 100, whatever the phases have reached.
void TGLDCustomReadStream::EndCallBack() { stop_ = CallBackProc(kEndPercent); }

// By default progress is ignored and reading never stops.
bool TGLDCustomReadStream::CallBackProc(int) { return false; }
