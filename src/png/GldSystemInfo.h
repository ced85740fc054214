#pragma once

#include <functional>
#include <string>

// What the application knows of the screen; all 0 when it cannot tell.
struct TScreenMetrics {
    int Width = 0;
    int Height = 0;
    int BitCount = 0;
    // Hertz; 0 when unknown.
    int RefreshRate = 0;
    // Colours of a palette-based screen; 0 for a true-colour screen.
    int PaletteSize = 0;
};

using TScreenMetricsHook = std::function<TScreenMetrics()>;

// The application sets this once it has a display; without it the screen reads as 0 x 0.
void SetScreenMetricsHook(TScreenMetricsHook hook);

struct TGLDOSVersionInfo {
    int OSVersionInfoSize = 0;
    int MajorVersion = 0;
    int MinorVersion = 0;
    int BuildNumber = 0;
    int PlatformId = 0;
    // At most kMaxCSDVersionLength characters.
    std::string CSDVersion;
};

// Display mode and system version as recorded at construction. The display mode cannot be changed
// on this platform: ChangeDisplay succeeds only when the mode asked for is the recorded one.
class TGLDSystemInfo {
public:
    static constexpr size_t kMaxCSDVersionLength = 128;

    TGLDSystemInfo();
    TGLDSystemInfo(const TGLDSystemInfo&) = delete;
    TGLDSystemInfo& operator=(const TGLDSystemInfo&) = delete;
    ~TGLDSystemInfo();

    int GetWidth() const;
    int GetHeight() const;
    int GetBitCount() const;
    int GetPaletteSize() const;
    // bitCount 0 means the recorded bit count.
    bool ChangeDisplay(int width, int height, int bitCount);
    // Nothing to restore: the mode is never changed here.
    void RestoreDisplay();

    int Width() const { return width_; }
    int Height() const { return height_; }
    int BitCount() const { return bitCount_; }
    int RefreshRate() const { return refreshRate_; }
    const TGLDOSVersionInfo& VersionInfo() const { return versionInfo_; }

private:
    int width_ = 0;
    int height_ = 0;
    int bitCount_ = 0;
    int refreshRate_ = 0;
    TGLDOSVersionInfo versionInfo_;
};

// The shared instance, created on first use.
TGLDSystemInfo& SystemInfo();
