// The writer's memory use must not grow with the picture's height: the rows are converted into one
// block allocated per image, and compressed data leaves in IDAT chunks as soon as it is ready.
// This program counts the allocations of the C++ free store around one save.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <new>

#include "Bitmap.h"
#include "PngWriterTestSupport.h"
#include "VarovestreamWriter.h"

namespace {
bool counting = false;
size_t allocationCount = 0;
size_t allocatedBytes = 0;
size_t largestAllocation = 0;

void* CountedAllocateOrNull(size_t size) noexcept {
    if (counting) {
        ++allocationCount;
        allocatedBytes += size;
        largestAllocation = std::max(largestAllocation, size);
    }
    return std::malloc(size == 0 ? 1 : size);
}

void* CountedAllocate(size_t size) {
    if (void* p = CountedAllocateOrNull(size)) {
        return p;
    }
    throw std::bad_alloc();
}
}  // namespace

void* operator new(size_t size) { return CountedAllocate(size); }
void* operator new[](size_t size) { return CountedAllocate(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return CountedAllocateOrNull(size); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return CountedAllocateOrNull(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace {

// Keeps only the byte count, so the output itself needs no memory.
class TCountingStream : public TStream {
public:
    int64_t Read(void*, int64_t) override { return 0; }
    int64_t Write(const void*, int64_t count) override {
        size_ += count;
        return count;
    }
    int64_t Seek(int64_t, TSeekOrigin) override { return size_; }
    int64_t Size() override { return size_; }

private:
    int64_t size_ = 0;
};

struct TAllocations {
    size_t Count = 0;
    size_t Bytes = 0;
    size_t Largest = 0;
    int64_t FileSize = 0;
};

TAllocations CountSave(const TBitmap& picture, const TBitmap& alpha, TPNGInterlaceType interlace) {
    TVAROVEWriteStream writer;
    writer.InterlaceType = interlace;
    writer.FilterType = gpfJust;
    writer.AlphaBitmap = &alpha;
    TCountingStream stream;
    allocationCount = 0;
    allocatedBytes = 0;
    largestAllocation = 0;
    counting = true;
    writer.SaveToStream(picture, stream);
    counting = false;
    return TAllocations{allocationCount, allocatedBytes, largestAllocation, stream.Size()};
}

TEST(PngWriterMemory, AllocationsDoNotGrowWithThePictureHeight) {
    constexpr int kWidth = 64;
    for (const TPNGInterlaceType interlace : {gptNone, gptAdam7}) {
        const TBitmap low = writer_test::MakeNoisePicture(kWidth, 8, pf24bit, 1);
        const TBitmap lowAlpha = writer_test::MakeNoisePicture(kWidth, 8, pf8bit, 2);
        const TBitmap tall = writer_test::MakeNoisePicture(kWidth, 4000, pf24bit, 3);
        const TBitmap tallAlpha = writer_test::MakeNoisePicture(kWidth, 4000, pf8bit, 4);
        const TAllocations small = CountSave(low, lowAlpha, interlace);
        const TAllocations large = CountSave(tall, tallAlpha, interlace);
        // The tall picture's file is far larger than anything the writer holds at once.
        ASSERT_GT(large.FileSize, 10 * int64_t(large.Largest));
        ASSERT_GT(small.Count, 0u) << "the counter saw none of the writer's allocations";
        EXPECT_EQ(small.Count, large.Count) << int(interlace);
        EXPECT_EQ(small.Bytes, large.Bytes) << int(interlace);
    }
}

}  // namespace
