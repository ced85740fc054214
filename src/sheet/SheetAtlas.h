#pragma once

#include <string>
#include <vector>

#include "SheetCells.h"
#include "Types.h"

// One frame of an atlas: a rectangle of the sheet under a name.
struct TAtlasFrame {
    std::string Name;
    // The pixels the frame takes from the sheet.
    TRect Frame;
    // The cell it was cut from; larger than Frame when trimming cut transparent margins away.
    TRect Cell;
};

// An atlas of frames in the "frames hash" form that Phaser's atlas loader and PixiJS's sprite sheets
// read.
struct TSheetAtlas {
    // The sheet's file as seen from the atlas file's folder.
    std::string Image;
    int Width = 0;
    int Height = 0;
    // Whether the frames were trimmed: their offsets within the cells then count.
    bool Trimmed = false;
    std::vector<TAtlasFrame> Frames;
};

// The frames of chosen cells, named as chosen.
std::vector<TAtlasFrame> AtlasFrames(const std::vector<TChosenCell>& cells);

// The atlas as JSON text, frames in their order. Raises Exception when a name or the image is not
// UTF-8 text.
std::string AtlasJson(const TSheetAtlas& atlas);
