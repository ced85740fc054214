/*
 * Keeps a snapshot of the screen mode and the OS version for the program, and answers live queries
 * about the screen. Screen figures come from a hook that the application installs. With no hook
 * installed, every figure reads as 0. Each Get method asks the hook again on every call. The
 * constructor records the figures once, and ChangeDisplay compares requests only against those
 * recorded values.
 */
#include "GldSystemInfo.h"

#include <sys/utsname.h>

#include <cstdio>
#include <utility>

namespace {
TScreenMetricsHook& ScreenMetricsHook() {
    // A function-local static is built on first use, so the hook already exists when the shared
    // TGLDSystemInfo's constructor calls CurrentScreen.
    static TScreenMetricsHook hook;
    return hook;
}

TScreenMetrics CurrentScreen() {
    const TScreenMetricsHook& hook = ScreenMetricsHook();
    return hook ? hook() : TScreenMetrics{};
}

// Bit count of a palette-based screen by its palette size; 0 for an unknown size.
int PaletteBitCount(int paletteSize) {
    switch (paletteSize) {
        case 2:
            return 1;
        case 16:
            return 4;
        case 256:
            return 8;
        case 65536:
            return 16;
        default:
            return 0;
    }
}

TGLDOSVersionInfo ReadVersionInfo() {
    TGLDOSVersionInfo info;
    info.OSVersionInfoSize = int(sizeof(TGLDOSVersionInfo));
    utsname names{};
    if (uname(&names) == 0) {
        // Fields that sscanf cannot parse stay 0. For example, a release of "5.15.0-91" gives 5,
        // 15 and 0, because parsing stops at the '-'.
        std::sscanf(names.release, "%d.%d.%d", &info.MajorVersion, &info.MinorVersion, &info.BuildNumber);
        info.CSDVersion = std::string(names.version).substr(0, TGLDSystemInfo::kMaxCSDVersionLength);
    }
    return info;
}
}  // namespace

void SetScreenMetricsHook(TScreenMetricsHook hook) { ScreenMetricsHook() = std::move(hook); }

// Every initialiser makes its own hook call, so the recorded figures can come from several
// different hook results.
TGLDSystemInfo::TGLDSystemInfo()
    : width_(GetWidth()),
      height_(GetHeight()),
      bitCount_(GetBitCount()),
      refreshRate_(CurrentScreen().RefreshRate),
      versionInfo_(ReadVersionInfo()) {}

TGLDSystemInfo::~TGLDSystemInfo() = default;

int TGLDSystemInfo::GetWidth() const { return CurrentScreen().Width; }

int TGLDSystemInfo::GetHeight() const { return CurrentScreen().Height; }

int TGLDSystemInfo::GetBitCount() const {
    const TScreenMetrics screen = CurrentScreen();
    // A palette size takes precedence over BitCount: 256 gives 8 whatever BitCount says. A palette
    // size missing from the table, such as 100, gives 0.
    return screen.PaletteSize > 0 ? PaletteBitCount(screen.PaletteSize) : screen.BitCount;
}

int TGLDSystemInfo::GetPaletteSize() const { return CurrentScreen().PaletteSize; }

bool TGLDSystemInfo::ChangeDisplay(int width, int height, int bitCount) {
    // With 1920 x 1080 x 32 recorded, both (1920, 1080, 0) and (1920, 1080, 32) return true, while
    // (1280, 1024, 32) returns false.
    const int bits = bitCount == 0 ? bitCount_ : bitCount;
    return width == width_ && height == height_ && bits == bitCount_;
}

void TGLDSystemInfo::RestoreDisplay() {}

TGLDSystemInfo& SystemInfo() {
    static TGLDSystemInfo info;
    return info;
}
