#include "AxisFrames.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

// Places across the axis that the frames are compared at: the mean difference needs no more.
constexpr int kSamplePlaces = 32;
constexpr int kMinFrames = 4;
// The fewest lines of a frame: narrower repeats are a texture or a pattern.
constexpr int kMinFrameLines = 12;
// The picture moved by one frame differs from itself at most this share as much as moved by a
// quarter of a frame more or less.
constexpr double kMaxFrameDifference = 0.5;

class TShiftedDifference {
public:
    explicit TShiftedDifference(const TAxisProfile& axis) : extent_(axis.Extent) {
        const int places = std::min(axis.LineLength, kSamplePlaces);
        std::vector<uint32_t> keys(size_t(axis.Extent));
        for (int i = 0; i < places; ++i) {
            axis.KeysAcross(int(int64_t(i) * axis.LineLength / places), keys);
            samples_.push_back(keys);
        }
    }

    // The mean difference, over the channels, between each pixel and the one shift lines further.
    double At(int shift) const {
        int64_t sum = 0;
        for (const std::vector<uint32_t>& keys : samples_) {
            for (int i = 0; i + shift < extent_; ++i) {
                const uint32_t a = keys[size_t(i)];
                const uint32_t b = keys[size_t(i + shift)];
                for (int channel = 0; channel < 32; channel += 8) {
                    sum += std::abs(int((a >> channel) & 0xFFu) - int((b >> channel) & 0xFFu));
                }
            }
        }
        return double(sum) / (double(samples_.size()) * (extent_ - shift));
    }

private:
    int extent_;
    std::vector<std::vector<uint32_t>> samples_;
};

}  // namespace

std::optional<TAxisGrid> DetectAnimationFrames(const TAxisProfile& axis) {
    if (axis.Extent < kMinFrames * kMinFrameLines || axis.LineLength == 0 || !axis.KeysAcross) {
        return std::nullopt;
    }
    const TShiftedDifference difference(axis);
    // The smallest frame: every multiple of it matches too.
    for (int frame = kMinFrameLines; frame * kMinFrames <= axis.Extent; ++frame) {
        if (axis.Extent % frame != 0) {
            continue;
        }
        const int part = std::max(2, frame / 4);
        const double off = std::min(difference.At(frame - part), difference.At(frame + part));
        if (off > 0 && difference.At(frame) <= kMaxFrameDifference * off) {
            return TAxisGrid{frame, 0, 0, TAxisEvidence::Background};
        }
    }
    return std::nullopt;
}
