#pragma once

#include <cstdint>
#include <cstdio>
#include <span>

#include "PluginDib.h"
#include "SpiInterface.h"

// What each of our plug-ins provides for its format. PluginEntryPoints.cpp builds the exported
// functions on top: it checks the form of the call, opens the file at the picture's offset and
// hands the results over.

// A kind of file the plug-in reads, as GetPluginInfo names it.
struct TFormatKind {
    const char* patterns;  // such as "*.jpg;*.jpeg"
    const char* description;
};

// The plug-in's name, for GetPluginInfo.
extern const char* const kFormatPluginName;
std::span<const TFormatKind> FormatKinds();

// Whether the file behind fileHandle (open for reading, position unknown) is of the format.
bool FormatAccepts(int32_t fileHandle);

// Fills info (zeroed before) from the picture that starts at the file's position.
int32_t FormatDescribe(std::FILE* file, SpiPictureInfo& info);

// Decodes the picture that starts at the file's position into dib, which the function creates, with
// alpha when the picture has transparency.
int32_t FormatDecode(std::FILE* file, TPluginDib& dib);
