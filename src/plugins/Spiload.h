#pragma once

#include <memory>
#include <string>

#include "Bitmap.h"
#include "SpiPlugin.h"

// Decodes one picture through the image plug-ins of a folder: loads them all, lets the first that
// accepts the file decode it, and unloads them all again when it goes. One object per decode.
class TSpiload {
public:
    TSpiload() = default;
    ~TSpiload();
    TSpiload(const TSpiload&) = delete;
    TSpiload& operator=(const TSpiload&) = delete;

    // Loads every "*.spi" library of folder (any case, in directory order) that exports
    // "IsSupported" and "GetPicture". A folder that is empty or missing gives none.
    void LoadPlugins(const std::string& folder);
    // Remembers the file and finds the first plug-in that accepts it. BMP, icon and metafile names
    // are taken without asking any plug-in: the bitmap reader gets them.
    bool SelectPlugin(const std::string& fileName);
    // Decodes the remembered file into Bitmap(); false when anything fails.
    bool DecodePicture();

    // The decoded picture; null before DecodePicture.
    TBitmap* Bitmap() const { return bitmap_.get(); }
    // Its alpha plane (AlphaPlane.h) when the plug-in handed alpha; empty otherwise.
    TBitmap& Alpha() { return alpha_; }

private:
    bool DecodeWithPlugin(const TSpi_plugin& plugin);

    std::string folder_;
    std::string fileName_;
    bool bitmapReader_ = false;             // the bitmap reader, not a plug-in, reads the file
    std::unique_ptr<TSpi_plugin> plugins_;  // in load order
    TSpi_plugin* chosen_ = nullptr;
    std::unique_ptr<TBitmap> bitmap_;
    TBitmap alpha_;
};
