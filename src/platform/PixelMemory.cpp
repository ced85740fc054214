/*
 * Allocates, copies, moves and takes over the blocks behind TPixelMemory. Each block sits in a
 * unique_ptr whose TFree deleter records where it came from: a mappedLength of 0 means calloc or
 * malloc and is released with free, and any other length means mmap and is released with munmap.
 */
#include "PixelMemory.h"

#include <sys/mman.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

// unique_ptr calls its deleter only for a non-null block, so an empty TPixelMemory frees nothing.
void TPixelMemory::TFree::operator()(uint8_t* memory) const {
    if (mappedLength != 0) {
        munmap(memory, mappedLength);
    } else {
        std::free(memory);
    }
}

TPixelMemory::TPixelMemory(size_t size) {
    if (size == 0) {
        return;
    }
    // calloc hands out fresh zero pages for large blocks without writing them.
    data_.reset(static_cast<uint8_t*>(std::calloc(size, 1)));
    if (!data_) {
        throw std::bad_alloc();
    }
    size_ = size;
}

TPixelMemory TPixelMemory::ForOverwrite(size_t size) {
    TPixelMemory memory;
    if (size == 0) {
        return memory;
    }
    // Unlike calloc, malloc does not clear a block it hands out again, so a picture decoded after
    // another of its size does not pay for clearing bytes that it writes anyway.
    memory.data_.reset(static_cast<uint8_t*>(std::malloc(size)));
    if (!memory.data_) {
        throw std::bad_alloc();
    }
    memory.size_ = size;
    return memory;
}

// The copy takes only the Size() bytes at Data(), so it starts at offset 0 of its own malloc block
// even when other is an adopted mapping.
TPixelMemory::TPixelMemory(const TPixelMemory& other) {
    if (other.size_ == 0) {
        return;
    }
    data_.reset(static_cast<uint8_t*>(std::malloc(other.size_)));
    if (!data_) {
        throw std::bad_alloc();
    }
    std::memcpy(data_.get(), other.Data(), other.size_);
    size_ = other.size_;
}

// Builds the copy first and then moves it in, so a failed allocation throws before *this changes.
TPixelMemory& TPixelMemory::operator=(const TPixelMemory& other) {
    if (this != &other) {
        TPixelMemory copy(other);
        *this = std::move(copy);
    }
    return *this;
}

TPixelMemory::TPixelMemory(TPixelMemory&& other) noexcept
    : data_(std::move(other.data_)),
      offset_(std::exchange(other.offset_, 0)),
      size_(std::exchange(other.size_, 0)) {}

TPixelMemory& TPixelMemory::operator=(TPixelMemory&& other) noexcept {
    data_ = std::move(other.data_);
    offset_ = std::exchange(other.offset_, 0);
    size_ = std::exchange(other.size_, 0);
    return *this;
}

// Resetting the deleter drops a previous mapping's length, so a block placed here later is not
// passed to munmap.
void TPixelMemory::Clear() {
    data_.reset();
    data_.get_deleter() = TFree{};
    offset_ = 0;
    size_ = 0;
}

TPixelMemory TPixelMemory::Adopt(void* block, size_t offset, size_t size) {
    TPixelMemory memory;
    memory.data_.reset(static_cast<uint8_t*>(block));
    memory.offset_ = offset;
    memory.size_ = size;
    return memory;
}

TPixelMemory TPixelMemory::AdoptMapping(void* mapping, size_t length) {
    TPixelMemory memory;
    memory.data_ = std::unique_ptr<uint8_t, TFree>(static_cast<uint8_t*>(mapping), TFree{length});
    memory.size_ = length;
    return memory;
}
