#pragma once

#include <functional>
#include <memory>
#include <string>

#include "Bitmap.h"
#include "SpiPlugin.h"

// The plug-in calls a loader makes, told to its watcher before each one starts.
enum class TSpiCall { Load, IsSupported, GetPictureInfo, GetPicture };

// Why a plug-in's picture was refused beyond the checks of its header and pixels: results that no
// working plug-in hands over.
enum class TSpiRefusal {
    None,
    SameBlock,  // the header and the pixels in one block
    LyingSize,  // a block claiming more bytes than were allocated for it
};

// Decodes one picture through the image plug-ins of a folder: loads them all, lets the first that
// accepts the file decode it, and unloads them all again when it goes. One object per decode.
class TSpiload {
public:
    TSpiload() = default;
    ~TSpiload();
    TSpiload(const TSpiload&) = delete;
    TSpiload& operator=(const TSpiload&) = delete;

    // Told the plug-in's file and the call before every plug-in call, so that a plug-in that never
    // comes back can be named.
    std::function<void(const std::string& pluginPath, TSpiCall call)> OnCall;

    // Loads every "*.spi" library of folder (any case, in directory order) that exports
    // "IsSupported" and "GetPicture". A folder that is empty or missing gives none.
    void LoadPlugins(const std::string& folder);
    // Remembers the file and finds the first plug-in that accepts it. BMP, icon and metafile names
    // are taken without asking any plug-in: the bitmap reader gets them.
    bool SelectPlugin(const std::string& fileName);
    // Decodes the remembered file into Bitmap(); false when anything fails.
    bool DecodePicture();
    // Has the chosen plug-in decode the remembered file and hands its blocks over unconverted: the
    // header with its colour table and the pixel rows. False when no plug-in was chosen (also for
    // the bitmap reader's names) or the plug-in failed or handed over what Refusal() names.
    bool DecodeBlocks(TGlobalHandle& header, TGlobalHandle& pixels);

    // The decoded picture (after DecodeBlocks, a picture of the size the plug-in named, its pixels not
    // yet there); null before either.
    TBitmap* Bitmap() const { return bitmap_.get(); }
    // Its alpha plane (AlphaPlane.h) when the plug-in handed alpha; empty otherwise.
    TBitmap& Alpha() { return alpha_; }
    // The plug-in that accepted the file; null when none did.
    const TSpi_plugin* Chosen() const { return chosen_; }
    // What was wrong with the blocks of the last decode; None when they were not refused for it.
    TSpiRefusal Refusal() const { return refusal_; }

private:
    void Tell(const std::string& pluginPath, TSpiCall call) const;

    std::string folder_;
    std::string fileName_;
    bool bitmapReader_ = false;             // the bitmap reader, not a plug-in, reads the file
    std::unique_ptr<TSpi_plugin> plugins_;  // in load order
    TSpi_plugin* chosen_ = nullptr;
    std::unique_ptr<TBitmap> bitmap_;
    TBitmap alpha_;
    TSpiRefusal refusal_ = TSpiRefusal::None;
};

// Puts the pixels of a device-independent bitmap that a plug-in handed over into bitmap, which has
// the picture's size already, and its alpha plane (empty without one) into alpha. A plain 24-bit
// bitmap's rows become the picture's memory without a copy; any other goes through the bitmap reader.
// False when the data do not make that picture.
bool TransferDib(TBitmap& bitmap, TBitmap& alpha, const uint8_t* header, size_t headerSize,
                 TPixelMemory pixels);
