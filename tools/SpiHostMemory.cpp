#include "SpiHostMemory.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>

#include "GlobalMemory.h"

#if defined(__SANITIZE_ADDRESS__)

void TakeLargeBlocksFrom(int) {}

std::optional<uint64_t> PlaceInMemoryFile(const void*, size_t) { return std::nullopt; }

#else

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);
void __libc_free(void* block);
}

namespace {

// Blocks this large or larger come from the file: pictures, and the large work areas of decoders.
constexpr size_t kFileBlockBytes = size_t(256) << 10;
// Address space kept for the file's blocks; only what is used costs memory.
constexpr size_t kReservedBytes = size_t(64) << 30;
// The block's size is kept just before it, in as many bytes as malloc's alignment.
constexpr size_t kSizeRecordBytes = alignof(std::max_align_t);

// The file's blocks are handed out one after the other and never reused: the host lives for one
// picture. Freed blocks give their pages back.
struct TFileBlocks {
    int descriptor = -1;
    uint8_t* base = nullptr;
    size_t used = 0;    // bytes of the file handed out, records included
    size_t mapped = 0;  // bytes of the file mapped at base
    size_t page = 0;
};

constinit TFileBlocks blocks;
pthread_mutex_t blocksLock = PTHREAD_MUTEX_INITIALIZER;

size_t RoundUp(size_t value, size_t unit) { return (value + unit - 1) / unit * unit; }

bool InFile(const void* block) {
    const auto* byte = static_cast<const uint8_t*>(block);
    return blocks.base != nullptr && byte >= blocks.base && byte < blocks.base + kReservedBytes;
}

size_t& SizeOf(void* block) {
    return *reinterpret_cast<size_t*>(static_cast<uint8_t*>(block) - kSizeRecordBytes);
}

// Null when the file cannot grow; the caller then takes the C library's memory.
void* FileBlock(size_t size) {
    pthread_mutex_lock(&blocksLock);
    void* block = nullptr;
    // A plug-in's memory block (GlobalMemory.h) starts with its byte count, and its data, behind it,
    // start a page: the window maps the data from there.
    const size_t start = RoundUp(blocks.used + kSizeRecordBytes + global_memory::kHeaderBytes, blocks.page) -
                         global_memory::kHeaderBytes;
    if (start <= kReservedBytes && size <= kReservedBytes - start) {
        const size_t end = start + size;
        bool room = end <= blocks.mapped;
        if (!room) {
            const size_t mapped = RoundUp(end, blocks.page);
            room = ftruncate(blocks.descriptor, off_t(mapped)) == 0 &&
                   mmap(blocks.base + blocks.mapped, mapped - blocks.mapped, PROT_READ | PROT_WRITE,
                        MAP_SHARED | MAP_FIXED, blocks.descriptor, off_t(blocks.mapped)) != MAP_FAILED;
            if (room) {
                // The whole block is written by its owner at once: its pages are made in one go, ready
                // for writing (pages made for reading, as MAP_POPULATE makes them in a shared mapping,
                // would each fault again at their first write). A system without this leaves them to
                // be made as they are written.
                madvise(blocks.base + blocks.mapped, mapped - blocks.mapped, MADV_POPULATE_WRITE);
                blocks.mapped = mapped;
            }
        }
        if (room) {
            blocks.used = end;
            block = blocks.base + start;
            SizeOf(block) = size;
        }
    }
    pthread_mutex_unlock(&blocksLock);
    return block;
}

// Gives the pages that lie wholly inside the block back to the system.
void FreeFileBlock(void* block) {
    const size_t offset = size_t(static_cast<uint8_t*>(block) - blocks.base);
    const size_t first = RoundUp(offset, blocks.page);
    const size_t last = (offset + SizeOf(block)) / blocks.page * blocks.page;
    if (first < last) {
        fallocate(blocks.descriptor, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, off_t(first),
                  off_t(last - first));
    }
}

bool Large(size_t size) { return size >= kFileBlockBytes && blocks.base != nullptr; }

}  // namespace

void TakeLargeBlocksFrom(int descriptor) {
    void* reserved =
        mmap(nullptr, kReservedBytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (reserved == MAP_FAILED) {
        return;
    }
    pthread_mutex_lock(&blocksLock);
    blocks.descriptor = descriptor;
    blocks.page = size_t(sysconf(_SC_PAGESIZE));
    blocks.base = static_cast<uint8_t*>(reserved);
    pthread_mutex_unlock(&blocksLock);
}

std::optional<uint64_t> PlaceInMemoryFile(const void* data, size_t size) {
    if (!InFile(data)) {
        return std::nullopt;
    }
    const size_t offset = size_t(static_cast<const uint8_t*>(data) - blocks.base);
    if (offset % blocks.page != 0 || size > blocks.mapped - offset) {
        return std::nullopt;
    }
    return offset;
}

// The C library's allocator stands behind these for every block that is not large.
extern "C" {

void* malloc(size_t size) {
    if (Large(size)) {
        if (void* block = FileBlock(size)) {
            return block;
        }
    }
    return __libc_malloc(size);
}

void* calloc(size_t count, size_t size) {
    // The C library's large zeroed blocks cost memory only where they are written; the file's are
    // made whole at once.
    return __libc_calloc(count, size);
}

void free(void* block) {
    if (block == nullptr) {
        return;
    }
    if (InFile(block)) {
        FreeFileBlock(block);
        return;
    }
    __libc_free(block);
}

void* realloc(void* block, size_t size) {
    if (block == nullptr || !InFile(block)) {
        return block == nullptr ? malloc(size) : __libc_realloc(block, size);
    }
    if (size == 0) {
        free(block);
        return nullptr;
    }
    void* moved = malloc(size);
    if (moved != nullptr) {
        std::memcpy(moved, block, SizeOf(block) < size ? SizeOf(block) : size);
        free(block);
    }
    return moved;
}

void* reallocarray(void* block, size_t count, size_t size) {
    if (size != 0 && count > SIZE_MAX / size) {
        errno = ENOMEM;
        return nullptr;
    }
    return realloc(block, count * size);
}

size_t malloc_usable_size(void* block) {
    if (block == nullptr) {
        return 0;
    }
    if (InFile(block)) {
        return SizeOf(block);
    }
    // The C library's own answer for its blocks.
    static const auto libraryUsableSize =
        reinterpret_cast<size_t (*)(void*)>(dlsym(RTLD_NEXT, "malloc_usable_size"));
    return libraryUsableSize != nullptr ? libraryUsableSize(block) : 0;
}

}  // extern "C"

#endif
