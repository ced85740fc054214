#pragma once

#include <string>

class TBitmap;

// Decodes a file that is neither BMP nor PNG through the image plug-ins in folder; true when a
// plug-in accepted and decoded it into target.
bool LoadPluginPicture(const std::string& folder, const std::string& path, TBitmap& target);
