#pragma once

#include <QString>
#include <string>

class TBitmap;

// Decodes a file that is neither BMP nor PNG through the image plug-ins in folder; true when a
// plug-in accepted and decoded it into target, with the alpha plane it handed (empty without one)
// into alpha. Every plug-in is unloaded again before it returns.
bool LoadPluginPicture(const std::string& folder, const std::string& path, TBitmap& target, TBitmap& alpha);

// The open dialog's filter: BMP, PNG and the kinds of file the plug-ins of folder name, then all
// files, as pairs of description and patterns separated by '|'.
QString PictureOpenFilter(const std::string& pluginFolder);

// The folder of the plug-ins that come with the program (exeDir ends with '/'): plugins/ beside it,
// or the library folder of an installed program (ProgramPlaceFor). Where the plug-in folder starts
// when no setting names one.
QString BundledPluginFolder(const QString& exeDir);
