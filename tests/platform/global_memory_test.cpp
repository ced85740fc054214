/*
 * Tests the global memory handles. Blocks report the size asked for, zero included, and their data
 * is aligned for any type. Null handles are accepted, an impossible size gives null, and Release
 * takes a block out of TGlobalHandle's care.
 */
#include <gtest/gtest.h>

#include "GlobalMemory.h"

TEST(GlobalMemory, BlocksKnowTheirSizeAndKeepAlignment) {
    for (size_t size : {size_t(0), size_t(1), size_t(41), size_t(65536)}) {
        TGlobalHandle block(GlobalAlloc(size));
        ASSERT_NE(block.Get(), nullptr);
        EXPECT_EQ(block.Size(), size);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block.Data()) % alignof(std::max_align_t), 0u);
        if (size > 0) {
            block.Data()[size - 1] = 0xAB;  // the whole data part is usable
        }
    }
}

TEST(GlobalMemory, NullHandlesAndImpossibleSizes) {
    EXPECT_EQ(GlobalLock(nullptr), nullptr);
    EXPECT_EQ(GlobalSize(nullptr), 0u);
    GlobalFree(nullptr);
    EXPECT_EQ(GlobalAlloc(SIZE_MAX), nullptr);
}

TEST(GlobalMemory, ReleaseHandsTheBlockOn) {
    HGLOBAL handed = nullptr;
    {
        TGlobalHandle block(GlobalAlloc(8));
        handed = block.Release();
        EXPECT_EQ(block.Get(), nullptr);
    }
    // The handle gave up the block, so leaving its scope did not free it and the block is still
    // usable here.
    EXPECT_EQ(GlobalSize(handed), 8u);
    GlobalFree(handed);
}
