#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>

// Memory blocks that one library allocates and another reads and frees, as the image plug-ins hand
// over their results. A handle is the address of one malloc'd allocation holding the data's byte
// count and, behind it, the data; so the reader always knows how far it may read, and free() is the
// only way to release a block. Everything is inline: plug-in libraries use it without linking ours.

struct TGlobalBlock;
using HGLOBAL = TGlobalBlock*;

namespace global_memory {
// The count takes a whole alignment unit so that the data keep malloc's alignment.
constexpr size_t kHeaderBytes = alignof(std::max_align_t);
static_assert(kHeaderBytes >= sizeof(uint64_t));
}  // namespace global_memory

// A block of bytes (contents undefined); null when the memory is not there.
inline HGLOBAL GlobalAlloc(size_t bytes) {
    if (bytes > SIZE_MAX - global_memory::kHeaderBytes) {
        return nullptr;
    }
    void* block = std::malloc(global_memory::kHeaderBytes + bytes);
    if (block == nullptr) {
        return nullptr;
    }
    const uint64_t count = bytes;
    std::memcpy(block, &count, sizeof count);
    return static_cast<HGLOBAL>(block);
}

// The block's data; null for a null handle. Blocks never move, so there is nothing to unlock.
inline void* GlobalLock(HGLOBAL handle) {
    return handle != nullptr ? reinterpret_cast<uint8_t*>(handle) + global_memory::kHeaderBytes : nullptr;
}

// Byte count of the block's data; 0 for a null handle.
inline size_t GlobalSize(HGLOBAL handle) {
    uint64_t count = 0;
    if (handle != nullptr) {
        std::memcpy(&count, handle, sizeof count);
    }
    return size_t(count);
}

inline void GlobalFree(HGLOBAL handle) { std::free(handle); }

// Owns one block and frees it when it goes, unless Release() handed it on.
class TGlobalHandle {
public:
    TGlobalHandle() = default;
    explicit TGlobalHandle(HGLOBAL handle) : handle_(handle) {}
    ~TGlobalHandle() { GlobalFree(handle_); }
    TGlobalHandle(TGlobalHandle&& other) noexcept : handle_(other.Release()) {}
    TGlobalHandle& operator=(TGlobalHandle&& other) noexcept {
        if (this != &other) {
            GlobalFree(handle_);
            handle_ = other.Release();
        }
        return *this;
    }
    TGlobalHandle(const TGlobalHandle&) = delete;
    TGlobalHandle& operator=(const TGlobalHandle&) = delete;

    HGLOBAL Get() const { return handle_; }
    uint8_t* Data() const { return static_cast<uint8_t*>(GlobalLock(handle_)); }
    size_t Size() const { return GlobalSize(handle_); }
    HGLOBAL Release() { return std::exchange(handle_, nullptr); }

private:
    HGLOBAL handle_ = nullptr;
};
