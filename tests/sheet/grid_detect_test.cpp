// Grid detection on generated sheets of every kind it must recognise, and on pictures without a grid.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <random>
#include <string>

#include "AlphaPlane.h"
#include "GridDetect.h"
#include "GridText.h"

namespace {

enum class TSheetKind {
    OpaqueTiles,       // tiles that touch, each of its own colours
    TransparentTiles,  // tiles that touch, partly transparent
    LinedTiles,        // opaque tiles between lines of a colour of their own
    SpritesOnClear,    // sprites inside their cells on a transparent background
    SpritesOnPlain,    // sprites inside their cells on a one-colour background
    TouchingSprites,   // sprites on a transparent background, some standing on a ground that spans
                       // their cell, so no line between cells is wholly clear
    Diamonds,          // isometric tiles: diamonds on a transparent background meeting at their tips
    // Frames as tall as their cells but for a clear line above and below, on a transparent
    // background; the rows after the first show the first row's frames mirrored (facing the other way).
    MirroredRows,
    // The same with every third frame's feet reaching two lines into the cell below: no line between
    // the rows is wholly clear.
    ReachingMirroredRows,
    // Tall sprites holding a bar that fills their cell's width but for two clear columns on the left:
    // few clear columns, all on the cell edges.
    GutteredFrames,
    // Frames whose outline widens in steps every 16 lines, which do not divide the cell's height.
    SteppedFrames,
    // Opaque frames of one animation that touch: the same scene in every frame, smooth across the
    // frames' edges, with a light that grows from frame to frame.
    AnimationFrames,
};

struct TSheetSpec {
    const char* name;
    TSheetKind kind;
    int columns;
    int rows;
    TSheetGrid grid;
    int emptyTail = 0;   // cells left empty at the end of the last row
    int extraRight = 0;  // pixels right of the last column (a cut column or a margin)
    int extraBottom = 0;
    bool overhang = false;  // every third tile reaches over the line right of it
    int emptySlot = -1;     // a cell left empty among full ones
};

constexpr TColor kPlainBackground = 0x00FF00FF;
constexpr TColor kLineColor = 0x00402020;

class TSheetPainter {
public:
    TSheetPainter(int width, int height, unsigned seed)
        : pixels_(width, height, pf32bit),
          alpha_(NewAlphaPlane(width, height, kAlphaTransparent)),
          random_(seed) {}

    void Fill(const TRect& r, TColor color, bool opaque) {
        for (int y = std::max(r.Top, 0); y < std::min(r.Bottom, pixels_.Height()); ++y) {
            for (int x = std::max(r.Left, 0); x < std::min(r.Right, pixels_.Width()); ++x) {
                pixels_.SetPixel(x, y, color);
                alpha_.ScanLine(y)[x] = opaque ? kAlphaOpaque : kAlphaTransparent;
            }
        }
    }

    int Uniform(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
    TColor AnyColor() { return TColor(Uniform(0, 0xFFFFFF)) & 0x00FEFEFE; }

    // A tile filling r: a ground colour with a few blobs of others.
    void Tile(const TRect& r, bool withHoles) {
        Fill(r, AnyColor(), true);
        const int blobs = Uniform(2, 5);
        for (int i = 0; i < blobs; ++i) {
            const int w = Uniform(1, std::max(1, r.Width() / 2));
            const int h = Uniform(1, std::max(1, r.Height() / 2));
            const int x = r.Left + Uniform(0, r.Width() - w);
            const int y = r.Top + Uniform(0, r.Height() - h);
            Fill({x, y, x + w, y + h}, AnyColor(), !(withHoles && i % 2 == 0));
        }
    }

    // A diamond filling r, its tips on the middles of r's edges.
    void Diamond(const TRect& r) {
        const TColor ground = AnyColor();
        const TColor speck = AnyColor();
        const int halfWidth = r.Width() / 2;
        const int halfHeight = r.Height() / 2;
        for (int y = 0; y < r.Height(); ++y) {
            // Rows from the top and bottom tips towards the middle widen by two columns per row.
            const int fromTip = y < halfHeight ? y : r.Height() - 1 - y;
            const int reach = (fromTip + 1) * halfWidth / halfHeight;
            for (int x = halfWidth - reach; x < halfWidth + reach; ++x) {
                Fill({r.Left + x, r.Top + y, r.Left + x + 1, r.Top + y + 1},
                     Uniform(0, 7) == 0 ? speck : ground, true);
            }
        }
    }

    // A sprite inside r that keeps clear of r's edges: a body and a head, placed about the centre.
    void Sprite(const TRect& r) {
        const int w = std::max(2, r.Width() * Uniform(50, 70) / 100);
        const int h = std::max(2, r.Height() * Uniform(50, 80) / 100);
        const int x = r.Left + (r.Width() - w) / 2 + Uniform(-1, 1);
        const int y = r.Top + (r.Height() - h) / 2 + Uniform(-1, 1);
        const TColor body = AnyColor();
        Fill({x, y + h / 3, x + w, y + h}, body, true);
        Fill({x + w / 4, y, x + w - w / 4, y + h / 3}, AnyColor(), true);
        Fill({x + w / 3, y + h / 2, x + w / 2, y + h - 1}, AnyColor(), true);
    }

    // A frame filling r but for a clear line above and below: a body and a narrower head.
    void TallSprite(const TRect& r) {
        const int w = std::max(2, r.Width() * Uniform(50, 70) / 100);
        const int x = r.Left + (r.Width() - w) / 2 + Uniform(-1, 1);
        const int h = r.Height() - 2;
        Fill({x, r.Top + 1 + h / 3, x + w, r.Bottom - 1}, AnyColor(), true);
        Fill({x + w / 4, r.Top + 1, x + w - w / 4, r.Top + 1 + h / 3}, AnyColor(), true);
    }

    // A scene filling r that is the same wherever r lies and continues smoothly across its left and
    // right edges: a wave of colour with two fixed blocks on it.
    void Scene(const TRect& r) {
        constexpr double kTurn = 6.283185307179586;
        for (int y = r.Top; y < r.Bottom; ++y) {
            for (int x = r.Left; x < r.Right; ++x) {
                const double phase = kTurn * (x - r.Left) / r.Width();
                const int red = 128 + int(100 * std::sin(phase));
                const int green = 40 + 150 * (y - r.Top) / r.Height();
                Fill({x, y, x + 1, y + 1}, TColor(red | green << 8 | 0x60 << 16), true);
            }
        }
        Fill({r.Left + r.Width() / 5, r.Top + 3, r.Left + r.Width() / 3, r.Bottom - 3}, 0x00304050, true);
        Fill({r.Right - r.Width() / 4, r.Top + r.Height() / 2, r.Right - 3, r.Bottom - 2}, 0x00C0C0F0, true);
    }

    // The opaque pixels of from, mirrored left to right, over to (of from's size).
    void MirrorInto(const TRect& from, const TRect& to) {
        for (int y = 0; y < from.Height(); ++y) {
            for (int x = 0; x < from.Width(); ++x) {
                const int sourceX = from.Right - 1 - x;
                if (alpha_.ScanLine(from.Top + y)[sourceX] == kAlphaOpaque) {
                    Fill({to.Left + x, to.Top + y, to.Left + x + 1, to.Top + y + 1},
                         pixels_.Pixel(sourceX, from.Top + y), true);
                }
            }
        }
    }

    TPicture Picture() const { return TPicture(pixels_, alpha_); }

private:
    TBitmap pixels_;
    TBitmap alpha_;
    std::mt19937 random_;
};

TPicture MakeSheet(const TSheetSpec& spec, unsigned seed) {
    const TSheetGrid& g = spec.grid;
    const int width = g.OffsetX + spec.columns * (g.CellWd + g.SpacingX) - g.SpacingX + spec.extraRight;
    const int height = g.OffsetY + spec.rows * (g.CellHt + g.SpacingY) - g.SpacingY + spec.extraBottom;
    TSheetPainter painter(width, height, seed);
    switch (spec.kind) {
        case TSheetKind::LinedTiles:
            painter.Fill({0, 0, width, height}, kLineColor, true);
            break;
        case TSheetKind::SpritesOnPlain:
            painter.Fill({0, 0, width, height}, kPlainBackground, true);
            break;
        default:
            break;
    }
    const int cells = spec.columns * spec.rows - spec.emptyTail;
    for (int index = 0; index < cells; ++index) {
        if (index == spec.emptySlot) {
            continue;
        }
        const int column = index % spec.columns;
        const int row = index / spec.columns;
        const int left = g.OffsetX + column * (g.CellWd + g.SpacingX);
        const int top = g.OffsetY + row * (g.CellHt + g.SpacingY);
        const TRect cell{left, top, left + g.CellWd, top + g.CellHt};
        switch (spec.kind) {
            case TSheetKind::OpaqueTiles:
            case TSheetKind::LinedTiles:
                painter.Tile(cell, false);
                break;
            case TSheetKind::TransparentTiles:
                painter.Tile(cell, true);
                break;
            case TSheetKind::SpritesOnClear:
            case TSheetKind::SpritesOnPlain:
                painter.Sprite(cell);
                break;
            case TSheetKind::TouchingSprites:
                painter.Sprite(cell);
                if (index % 3 == 1) {
                    painter.Fill({cell.Left, cell.Bottom - 2, cell.Right, cell.Bottom}, painter.AnyColor(),
                                 true);
                }
                break;
            case TSheetKind::Diamonds:
                painter.Diamond(cell);
                break;
            case TSheetKind::GutteredFrames:
                painter.TallSprite({cell.Left + 2, cell.Top, cell.Right, cell.Bottom});
                painter.Fill(
                    {cell.Left + 2, cell.Top + g.CellHt / 3, cell.Right, cell.Top + 2 * g.CellHt / 3},
                    painter.AnyColor(), true);
                break;
            case TSheetKind::SteppedFrames:
                for (int step = 0; step * 16 < g.CellHt; ++step) {
                    const int inset = std::max(1, g.CellWd / 2 - 6 - step * 5);
                    painter.Fill({cell.Left + inset, cell.Top + step * 16, cell.Right - inset,
                                  std::min(cell.Bottom, cell.Top + step * 16 + 16)},
                                 painter.AnyColor(), true);
                }
                break;
            case TSheetKind::AnimationFrames: {
                painter.Scene(cell);
                const int centreX = (cell.Left + cell.Right) / 2;
                const int centreY = (cell.Top + cell.Bottom) / 2;
                const int reach = 1 + index % 4;
                painter.Fill({centreX - reach, centreY - reach, centreX + reach, centreY + reach}, 0x0000E0FF,
                             true);
                break;
            }
            case TSheetKind::MirroredRows:
            case TSheetKind::ReachingMirroredRows:
                if (row == 0) {
                    painter.TallSprite(cell);
                    if (spec.kind == TSheetKind::ReachingMirroredRows && index % 3 == 1) {
                        painter.Fill({cell.Left + 4, cell.Bottom - 1, cell.Left + 12, cell.Bottom + 2},
                                     painter.AnyColor(), true);
                    }
                } else {
                    painter.MirrorInto({left, g.OffsetY, left + g.CellWd, g.OffsetY + g.CellHt}, cell);
                }
                break;
        }
        if (spec.overhang && index % 3 == 0) {
            const int reach = g.SpacingX + 2;
            painter.Fill(
                {cell.Right - 2, cell.Top + g.CellHt / 3, cell.Right + reach, cell.Bottom - g.CellHt / 3},
                painter.AnyColor(), true);
        }
    }
    return painter.Picture();
}

TEST(GridDetectTest, FindsTheGridOfEveryKindOfSheet) {
    using K = TSheetKind;
    const TSheetSpec specs[] = {
        {"opaque 16", K::OpaqueTiles, 12, 8, {16, 16, 0, 0, 0, 0}},
        {"opaque 32", K::OpaqueTiles, 8, 6, {32, 32, 0, 0, 0, 0}},
        {"opaque 24x16", K::OpaqueTiles, 10, 10, {24, 16, 0, 0, 0, 0}},
        {"opaque 8", K::OpaqueTiles, 20, 16, {8, 8, 0, 0, 0, 0}},
        {"opaque, last row partial", K::OpaqueTiles, 8, 5, {32, 32, 0, 0, 0, 0}, 3},
        {"opaque, cut last column", K::OpaqueTiles, 9, 7, {24, 24, 0, 0, 0, 0}, 0, 10, 1},
        {"transparent 16", K::TransparentTiles, 10, 10, {16, 16, 0, 0, 0, 0}},
        {"transparent 32", K::TransparentTiles, 8, 4, {32, 32, 0, 0, 0, 0}},
        {"transparent 16, last row clear", K::TransparentTiles, 10, 6, {16, 16, 0, 0, 0, 0}, 10},
        {"lines 1, margin 1", K::LinedTiles, 8, 6, {32, 32, 1, 1, 1, 1}, 0, 1, 1},
        {"lines 1, no margin", K::LinedTiles, 8, 6, {32, 32, 0, 0, 1, 1}},
        {"lines 2, margin 2", K::LinedTiles, 6, 5, {16, 16, 2, 2, 2, 2}, 0, 2, 2},
        {"lines 1, wide cells", K::LinedTiles, 5, 8, {126, 64, 1, 1, 1, 1}, 0, 1, 1},
        {"lines 1, margin 3", K::LinedTiles, 6, 6, {24, 24, 3, 3, 1, 1}, 0, 1, 1},
        {"lines, last row partial", K::LinedTiles, 8, 4, {20, 20, 1, 1, 1, 1}, 5, 1, 1},
        {"lines, one row", K::LinedTiles, 6, 1, {30, 30, 1, 1, 1, 1}, 0, 1, 1},
        {"lines covered here and there", K::LinedTiles, 8, 6, {32, 32, 1, 1, 1, 1}, 0, 1, 1, true},
        {"lines covered, no margin", K::LinedTiles, 9, 5, {36, 20, 0, 0, 1, 1}, 0, 0, 0, true},
        {"sprites on clear, strip", K::SpritesOnClear, 8, 1, {32, 48, 0, 0, 0, 0}},
        {"sprites on clear, sheet", K::SpritesOnClear, 6, 4, {48, 48, 0, 0, 0, 0}},
        {"sprites on clear, last row partial", K::SpritesOnClear, 5, 3, {40, 40, 0, 0, 0, 0}, 2},
        {"sprites on clear, an empty slot", K::SpritesOnClear, 8, 1, {32, 40, 0, 0, 0, 0}, 0, 0, 0, false, 3},
        {"sprites on clear, empty last column", K::SpritesOnClear, 5, 4, {32, 32, 0, 0, 0, 0}, 0, 32},
        {"sprites on plain, strip", K::SpritesOnPlain, 6, 1, {64, 64, 0, 0, 0, 0}},
        {"sprites on plain, sheet", K::SpritesOnPlain, 4, 4, {32, 40, 0, 0, 0, 0}},
        {"sprites on plain, margin", K::SpritesOnPlain, 8, 6, {32, 32, 8, 8, 0, 0}},
        {"sprites on clear, padded after power-of-two cells",
         K::SpritesOnClear,
         8,
         1,
         {64, 48, 0, 0, 0, 0},
         0,
         8},
        {"touching sprites", K::TouchingSprites, 10, 6, {32, 32, 0, 0, 0, 0}},
        {"touching sprites, four rows", K::TouchingSprites, 20, 4, {30, 30, 0, 0, 0, 0}},
        {"mirrored rows", K::MirroredRows, 8, 2, {32, 32, 0, 0, 0, 0}},
        {"mirrored rows 32x44", K::MirroredRows, 8, 2, {32, 44, 0, 0, 0, 0}},
        {"mirrored rows reaching into one another", K::ReachingMirroredRows, 12, 2, {32, 32, 0, 0, 0, 0}},
        {"tall frames, one row", K::MirroredRows, 8, 1, {32, 64, 0, 0, 0, 0}},
        {"two frames, one above the other", K::MirroredRows, 1, 2, {30, 30, 0, 0, 0, 0}},
        {"frames with narrow gutters", K::GutteredFrames, 6, 1, {35, 52, 0, 0, 0, 0}},
        {"frames widening in steps", K::SteppedFrames, 6, 1, {60, 102, 0, 0, 0, 0}},
        {"animation frames that touch", K::AnimationFrames, 6, 1, {48, 40, 0, 0, 0, 0}},
        {"animation frames that touch, narrow", K::AnimationFrames, 12, 1, {20, 30, 0, 0, 0, 0}},
        {"diamonds 64x32", K::Diamonds, 9, 9, {64, 32, 0, 0, 0, 0}},
        {"diamonds 96x48", K::Diamonds, 6, 4, {96, 48, 0, 0, 0, 0}},
        {"diamonds, last row partial", K::Diamonds, 8, 5, {64, 32, 0, 0, 0, 0}, 5},
    };
    for (const TSheetSpec& spec : specs) {
        for (unsigned seed = 1; seed <= 3; ++seed) {
            const TSheetGrid& expected = spec.grid;
            const std::optional<TSheetGrid> found = DetectSheetGrid(MakeSheet(spec, seed));
            EXPECT_EQ(Describe(found), Describe(expected)) << spec.name << ", seed " << seed;
        }
    }
}

TEST(GridDetectTest, FindsNoGridWithoutRepetition) {
    // A photograph: smooth light with grain.
    {
        std::mt19937 random(7);
        TBitmap pixels(300, 200, pf24bit);
        for (int y = 0; y < 200; ++y) {
            for (int x = 0; x < 300; ++x) {
                const int grain = std::uniform_int_distribution<int>(-12, 12)(random);
                const int r = std::clamp(x * 255 / 300 + grain, 0, 255);
                const int g = std::clamp(y * 255 / 200 + grain, 0, 255);
                const int b = std::clamp(128 + (x - y) / 4 + grain, 0, 255);
                pixels.SetPixel(x, y, TColor(r | g << 8 | b << 16));
            }
        }
        EXPECT_EQ(Describe(DetectSheetGrid(TPicture(pixels))), "none") << "photograph";
    }
    // A single sprite on a transparent or plain background.
    for (const bool plain : {false, true}) {
        for (unsigned seed = 1; seed <= 3; ++seed) {
            TSheetPainter painter(64, 80, seed);
            if (plain) {
                painter.Fill({0, 0, 64, 80}, kPlainBackground, true);
            }
            painter.Sprite({0, 0, 64, 80});
            EXPECT_EQ(Describe(DetectSheetGrid(painter.Picture())), "none")
                << (plain ? "plain" : "clear") << " single sprite, seed " << seed;
        }
    }
    // An icon on a transparent background: a round badge, and a ring whose middle lines are mostly
    // clear; and one diamond tile.
    for (const bool ring : {false, true}) {
        TSheetPainter icon(96, 64, 1);
        for (int y = 0; y < 64; ++y) {
            for (int x = 0; x < 96; ++x) {
                const double dx = (x - 47.5) / 44;
                const double dy = (y - 31.5) / 28;
                const double r = dx * dx + dy * dy;
                if (ring ? r <= 1 && r >= 0.8 : r <= 1) {
                    icon.Fill({x, y, x + 1, y + 1}, TColor(0x2080C0 + (x ^ y) % 4), true);
                }
            }
        }
        EXPECT_EQ(Describe(DetectSheetGrid(icon.Picture())), "none") << (ring ? "ring" : "badge");
    }
    // An icon of a list: bars joined by a stroke down their left ends, the rows between them clear
    // but for that stroke.
    {
        TSheetPainter list(96, 96, 1);
        list.Fill({8, 8, 14, 88}, kLineColor, true);
        for (const int top : {8, 40, 72}) {
            list.Fill({8, top, 88, top + 16}, kLineColor, true);
        }
        EXPECT_EQ(Describe(DetectSheetGrid(list.Picture())), "none") << "list icon";
    }
    // An icon of three dots joined by a line: the lines between the dots are nearly clear, but
    // nothing down the picture says it holds cells.
    {
        TSheetPainter steps(96, 32, 1);
        steps.Fill({4, 15, 92, 17}, kLineColor, true);
        for (const int centre : {16, 48, 80}) {
            for (int y = 4; y < 28; ++y) {
                for (int x = centre - 12; x < centre + 12; ++x) {
                    if ((x - centre + 0.5) * (x - centre + 0.5) + (y - 15.5) * (y - 15.5) <= 144) {
                        steps.Fill({x, y, x + 1, y + 1}, kLineColor, true);
                    }
                }
            }
        }
        EXPECT_EQ(Describe(DetectSheetGrid(steps.Picture())), "none") << "joined dots";
    }
    {
        TSheetPainter diamond(64, 32, 1);
        diamond.Diamond({0, 0, 64, 32});
        EXPECT_EQ(Describe(DetectSheetGrid(diamond.Picture())), "none") << "one diamond";
    }
    // One tile framed by a line.
    {
        TSheetPainter framed(34, 34, 1);
        framed.Fill({0, 0, 34, 34}, kLineColor, true);
        framed.Tile({1, 1, 33, 33}, false);
        EXPECT_EQ(Describe(DetectSheetGrid(framed.Picture())), "none") << "framed tile";
    }
    // One colour all over, and a single pixel.
    TSheetPainter blank(40, 40, 1);
    blank.Fill({0, 0, 40, 40}, kPlainBackground, true);
    EXPECT_EQ(Describe(DetectSheetGrid(blank.Picture())), "none") << "one colour";
    EXPECT_EQ(Describe(DetectSheetGrid(TPicture(TBitmap(1, 1, pf24bit)))), "none") << "one pixel";
    EXPECT_EQ(Describe(DetectSheetGrid(TPicture())), "none") << "empty";
    // A strip longer than the search takes, with a grid all along.
    TSheetPainter strip(kMaxGridDetectSide + 16, 16, 1);
    for (int x = 0; x + 16 <= kMaxGridDetectSide + 16; x += 16) {
        strip.Tile({x, 0, x + 16, 16}, false);
    }
    EXPECT_EQ(Describe(DetectSheetGrid(strip.Picture())), "none") << "too long";
}

}  // namespace
