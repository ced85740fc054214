#pragma once

#include <string>

#include "PngTypes.h"

// What a PNG file holds besides its pixels and transparency. The picture model keeps 8 bits a
// sample and no other data: a save writes what the writer can (the comment, gamma and physical
// size) and loses the rest. The file's time is not among them: it is the time of the picture's last
// change, which a save rightly writes anew.
struct TPngFileExtras {
    // Written again by a save.
    std::string Comment;
    double Gamma = 0;
    TPNGUnitSpecifier Unit = gpuAspect;
    int PixelsPerUnitX = 0;
    int PixelsPerUnitY = 0;
    // The file's own colour type (0 grey, 2 RGB, 3 palette, 4 grey + alpha, 6 RGBA) and bits per
    // sample (per index for a palette), from its header: the picture is converted from them.
    int ColorType = 0;
    int BitDepth = 0;
    // Lost by a save.
    bool SixteenBitSamples() const { return BitDepth == kSixteenBitSamples; }
    bool OtherText = false;  // text chunks other than the comment and the writing program's name
    bool Exif = false;

    bool LosesSomething() const { return SixteenBitSamples() || OtherText || Exif; }

private:
    static constexpr int kSixteenBitSamples = 16;
};

// The header of the PNG file at path and the chunks of it that a save loses, added to extras. A file that
// cannot be read or ends early tells what its readable part holds.
void FindLostPngChunks(const std::string& path, TPngFileExtras& extras);
