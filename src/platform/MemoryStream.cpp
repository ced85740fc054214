/*
 * Implements TStream over a block held with malloc and realloc: size_ is the stream's length,
 * capacity_ the block's, and position_ may lie beyond size_ after a seek. Writes grow the block
 * through Reserve and zero any gap left before the write position, and reads stop at size_.
 * LoadFromStream reads into a separate block and takes it over only once the read is done.
 * SaveToFile goes through WriteFileAtomically.
 */
#include "MemoryStream.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

#include "AtomicFile.h"
#include "Exception.h"
#include "FileStream.h"

int64_t TMemoryStream::Read(void* buffer, int64_t count) {
    // With position_ beyond size_ the available count is negative, and a negative count also gives
    // n <= 0, so both read nothing.
    const int64_t available = Size() - position_;
    const int64_t n = std::min(count, available);
    if (n <= 0) {
        return 0;
    }
    std::memcpy(buffer, data_.get() + position_, size_t(n));
    position_ += n;
    return n;
}

int64_t TMemoryStream::Write(const void* buffer, int64_t count) {
    if (count <= 0) {
        return 0;
    }
    // Checked before adding, so position_ + count cannot overflow int64_t.
    if (count > std::numeric_limits<int64_t>::max() - position_) {
        throw EStreamError("Memory stream write error: size overflow");
    }
    const int64_t end = position_ + count;
    if (end > size_) {
        Reserve(end);
        // Only a gap between the old end and the write position needs zeros; the rest is written now.
        if (position_ > size_) {
            // Example: size 4, position 10, writing 3 bytes reserves 13, zeros bytes 4 to 9 and
            // sets size to 13.
            std::memset(data_.get() + size_, 0, size_t(position_ - size_));
        }
        size_ = end;
    }
    std::memcpy(data_.get() + position_, buffer, size_t(count));
    position_ = end;
    return count;
}

int64_t TMemoryStream::Seek(int64_t offset, TSeekOrigin origin) {
    int64_t base = 0;
    switch (origin) {
        case TSeekOrigin::soBeginning:
            base = 0;
            break;
        case TSeekOrigin::soCurrent:
            base = position_;
            break;
        case TSeekOrigin::soEnd:
            base = Size();
            break;
    }
    int64_t target = 0;
    // Positions past the end are allowed and only fill in on a later write; on an overflow or
    // negative target position_ stays as it was.
    if (__builtin_add_overflow(base, offset, &target) || target < 0) {
        throw EStreamError("Memory stream seek error: position before the start of the stream");
    }
    position_ = target;
    return position_;
}

void TMemoryStream::SetSize(int64_t size) {
    if (size < 0) {
        throw EStreamError("Memory stream error: negative size " + std::to_string(size));
    }
    if (size > size_) {
        Reserve(size);
        // Bytes that SetSize adds read as zeros; shrinking keeps the capacity and pulls position_
        // back to the new end.
        std::memset(data_.get() + size_, 0, size_t(size - size_));
    }
    size_ = size;
    position_ = std::min(position_, size);
}

void TMemoryStream::Reserve(int64_t size) {
    if (size <= capacity_) {
        return;
    }
    constexpr int64_t kMinimumCapacity = 256;
    // Doubling is skipped when it would overflow. Growth goes from capacity 0 and size 10 to 256,
    // and from capacity 256 and size 300 to 512.
    const int64_t doubled = capacity_ > std::numeric_limits<int64_t>::max() / 2 ? size : 2 * capacity_;
    const int64_t capacity = std::max({size, doubled, kMinimumCapacity});
    // A capacity that size_t cannot hold fails like a failed realloc.
    auto* grown = uint64_t(capacity) > std::numeric_limits<size_t>::max()
                      ? nullptr
                      : static_cast<uint8_t*>(std::realloc(data_.get(), size_t(capacity)));
    if (grown == nullptr) {
        throw std::bad_alloc();
    }
    // realloc has already freed or moved the old block, so the unique_ptr drops it without calling
    // free. When realloc fails, the old block stays owned and unchanged.
    data_.release();
    data_.reset(grown);
    capacity_ = capacity;
}

void TMemoryStream::Clear() {
    data_.reset();
    size_ = capacity_ = 0;
    position_ = 0;
}

void TMemoryStream::LoadFromFile(const std::string& path) {
    TFileStream file(path, TFileMode::fmOpenRead);
    LoadFromStream(file);
}

void TMemoryStream::SaveToFile(const std::string& path) {
    WriteFileAtomically(path, [this](TStream& out) { out.WriteBuffer(data_.get(), size_); });
}

void TMemoryStream::LoadFromStream(TStream& source) {
    source.SetPosition(0);
    // A negative size reported by the source is treated as empty.
    const int64_t size = std::max<int64_t>(source.Size(), 0);
    // Should ReadBuffer raise, this stream keeps its old contents, because only the fully read
    // block is moved in.
    TMemoryStream loaded;
    loaded.Reserve(size);
    source.ReadBuffer(loaded.data_.get(), size);
    data_ = std::move(loaded.data_);
    size_ = size;
    capacity_ = loaded.capacity_;
    position_ = 0;
}
