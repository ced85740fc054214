#pragma once

#include <QString>
#include <string>

class TBitmap;

// Decodes a file that is neither BMP nor PNG through the image plug-ins in folder; true when a
// plug-in accepted and decoded it into target. Every plug-in is unloaded again before it returns.
bool LoadPluginPicture(const std::string& folder, const std::string& path, TBitmap& target);

// The folder of the plug-ins that come with the program (exeDir ends with '/'): plugins/ beside it,
// or the library folder of an installed program (ProgramPlaceFor). Where the plug-in folder starts
// when no setting names one.
QString BundledPluginFolder(const QString& exeDir);
