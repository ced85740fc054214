#pragma once

#include <array>
#include <cstdint>

// The animation preview's playing: which frame shows, whether it plays and how fast, looping.
class TPreviewPlayer {
public:
    static constexpr int kMinFps = 1;
    static constexpr int kMaxFps = 60;
    static constexpr int kDefaultFps = 10;
    // How many screen pixels a picture pixel takes.
    static constexpr std::array<int, 4> kScales{1, 2, 4, 8};

    int64_t Frame() const { return frame_; }
    int64_t FrameCount() const { return frameCount_; }
    bool Playing() const { return playing_; }
    int Fps() const { return fps_; }
    // Frames per second, kept within kMinFps ... kMaxFps.
    void SetFps(int fps);
    // Milliseconds between two frames, rounded to nearest.
    int IntervalMs() const;

    // The frame shown stays when the new count still holds it, else the first shows.
    void SetFrameCount(int64_t count);
    void SetPlaying(bool playing) { playing_ = playing; }
    // After the last frame comes the first, before the first the last.
    void Next();
    void Previous();
    // A tick of the clock: the next frame while playing.
    void Tick();

private:
    int64_t frame_ = 0;
    int64_t frameCount_ = 0;
    bool playing_ = false;
    int fps_ = kDefaultFps;
};
