#include "PluginPicture.h"

// This build carries no plug-in host, so no plug-in accepts any file, as with an empty folder.
bool LoadPluginPicture(const std::string&, const std::string&, TBitmap&) { return false; }
