/*
 * Builds an atlas's JSON text by hand around nlohmann::json fragments. AtlasFrames copies chosen
 * cells into named frames, Frame turns one frame into its hash entry, and AtlasJson joins the
 * entries one per line and appends the meta block.
 */
#include "SheetAtlas.h"

#include <nlohmann/json.hpp>

#include "Exception.h"

namespace {

using TJson = nlohmann::ordered_json;

TJson Box(int x, int y, int w, int h) { return TJson{{"x", x}, {"y", y}, {"w", w}, {"h", h}}; }

TJson Size(int w, int h) { return TJson{{"w", w}, {"h", h}}; }

TJson Frame(const TAtlasFrame& frame, bool trimmed) {
    const TRect& box = frame.Frame;
    const TRect& cell = frame.Cell;
    // spriteSourceSize is the frame's offset inside its cell: a frame at (34, 18) cut from a cell
    // at (32, 16) gets x 2, y 2, while sourceSize stays the untrimmed cell's size.
    return TJson{
        {"frame", Box(box.Left, box.Top, box.Width(), box.Height())},
        {"rotated", false},
        {"trimmed", trimmed},
        {"spriteSourceSize", Box(box.Left - cell.Left, box.Top - cell.Top, box.Width(), box.Height())},
        {"sourceSize", Size(cell.Width(), cell.Height())},
    };
}

}  // namespace

std::vector<TAtlasFrame> AtlasFrames(const std::vector<TChosenCell>& cells) {
    std::vector<TAtlasFrame> frames;
    frames.reserve(cells.size());
    for (const TChosenCell& cell : cells) {
        frames.push_back({cell.Name, cell.Rect, cell.Cell});
    }
    return frames;
}

std::string AtlasJson(const TSheetAtlas& atlas) {
    // One frame a line, so that a changed frame shows as one changed line. The names are unique
    // (ChooseCells), so the frames are written in order without a lookup each.
    const TJson meta{
        {"app", "Tessard"},
        {"version", TESSARD_VERSION},
        {"image", atlas.Image},
        {"format", "RGBA8888"},
        {"size", Size(atlas.Width, atlas.Height)},
        {"scale", "1"},
    };
    // dump() raises type_error on a string that is not valid UTF-8; the catch below turns it into
    // the user-facing Exception.
    try {
        std::string text = "{\n  \"frames\": {";
        const char* separator = "\n";
        for (const TAtlasFrame& frame : atlas.Frames) {
            text += separator;
            text += "    " + TJson(frame.Name).dump() + ": " + Frame(frame, atlas.Trimmed).dump();
            separator = ",\n";
        }
        // An empty frame list closes its braces on the same line, giving "frames": {}.
        text += atlas.Frames.empty() ? "},\n" : "\n  },\n";
        text += "  \"meta\": " + meta.dump() + "\n}\n";
        return text;
    } catch (const TJson::type_error&) {
        throw Exception(USER_TEXT("SheetAtlas",
                                  "a JSON atlas holds only UTF-8 text; a cell name or the "
                                  "sheet's name is not"));
    }
}
