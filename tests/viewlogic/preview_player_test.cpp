/*
 * Checks the preview player's frame stepping and speed limits: ticks move the frame only while
 * playing, stepping wraps at both ends, a changed frame count keeps the frame only if it still
 * fits, and a requested speed is held between 1 and 60 frames per second.
 */
#include <gtest/gtest.h>

#include "PreviewPlayer.h"

namespace {

TEST(PreviewPlayerTest, StepsLoopBothWaysAndTicksOnlyWhilePlaying) {
    TPreviewPlayer player;
    EXPECT_EQ(player.Fps(), 10);
    EXPECT_FALSE(player.Playing());
    player.Next();
    player.Previous();
    EXPECT_EQ(player.Frame(), 0);  // no frames, nothing moves
    player.SetFrameCount(3);
    player.Tick();
    EXPECT_EQ(player.Frame(), 0);
    player.SetPlaying(true);
    const int64_t expected[] = {1, 2, 0, 1};
    for (const int64_t frame : expected) {
        player.Tick();
        EXPECT_EQ(player.Frame(), frame);
    }
    // From frame 1, two steps back pass 0 and wrap round to the last frame, 2.
    player.Previous();
    player.Previous();
    EXPECT_EQ(player.Frame(), 2);
    // A count that still holds the frame keeps it; one that does not starts again.
    player.SetFrameCount(5);
    EXPECT_EQ(player.Frame(), 2);
    player.SetFrameCount(2);
    EXPECT_EQ(player.Frame(), 0);
}

TEST(PreviewPlayerTest, SpeedStaysWithinOneToSixtyFramesPerSecond) {
    struct Case {
        int Asked;
        int Fps;
        int IntervalMs;
    };
    // The interval is 1000 ms over the speed, rounded: 24 gives 41.7, so 42, and 60 gives 16.7, so
    // 17.
    const Case cases[] = {{0, 1, 1000}, {1, 1, 1000}, {10, 10, 100},
                          {24, 24, 42}, {60, 60, 17}, {200, 60, 17}};
    for (const Case& c : cases) {
        TPreviewPlayer player;
        player.SetFps(c.Asked);
        EXPECT_EQ(player.Fps(), c.Fps) << c.Asked;
        EXPECT_EQ(player.IntervalMs(), c.IntervalMs) << c.Asked;
    }
}

}  // namespace
