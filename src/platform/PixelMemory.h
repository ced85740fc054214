#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

// Zero-filled memory for a bitmap's pixels. Large blocks come straight from the operating system,
// which commits their pages only when they are first touched, so a picture costs memory only for
// the rows that are written.
class TPixelMemory {
public:
    TPixelMemory() = default;
    // Raises std::bad_alloc when the system has no room.
    explicit TPixelMemory(size_t size);
    TPixelMemory(const TPixelMemory& other);
    TPixelMemory& operator=(const TPixelMemory& other);
    TPixelMemory(TPixelMemory&& other) noexcept;
    TPixelMemory& operator=(TPixelMemory&& other) noexcept;
    ~TPixelMemory() = default;

    uint8_t* Data() { return data_ ? data_.get() + offset_ : nullptr; }
    const uint8_t* Data() const { return data_ ? data_.get() + offset_ : nullptr; }
    size_t Size() const { return size_; }
    // Memory of size bytes whose contents are left as they come, for a writer that sets every byte
    // before anything reads it; raises std::bad_alloc like the constructor.
    static TPixelMemory ForOverwrite(size_t size);
    // Gives the memory back.
    void Clear();
    // Takes over a block from malloc whose pixels, size bytes, start offset bytes into it.
    static TPixelMemory Adopt(void* block, size_t offset, size_t size);
    // Takes over a mapping from mmap of length bytes, all of them pixels; unmapped when it goes.
    static TPixelMemory AdoptMapping(void* mapping, size_t length);

private:
    struct TFree {
        TFree() noexcept : mappedLength(0) {}
        explicit TFree(size_t length) noexcept : mappedLength(length) {}
        void operator()(uint8_t* memory) const;
        // 0 for a block from malloc.
        size_t mappedLength;
    };
    // The whole block; the pixels start offset_ bytes into it.
    std::unique_ptr<uint8_t, TFree> data_;
    size_t offset_ = 0;
    size_t size_ = 0;
};
