#include "PluginPicture.h"

#include <utility>

#include "Bitmap.h"
#include "ProgramPlace.h"
#include "Spiload.h"

bool LoadPluginPicture(const std::string& folder, const std::string& path, TBitmap& target) {
    TSpiload loader;
    loader.LoadPlugins(folder);
    if (!loader.SelectPlugin(path) || !loader.DecodePicture()) {
        return false;
    }
    target = std::move(*loader.Bitmap());
    return true;
}

QString BundledPluginFolder(const QString& exeDir) {
    return QString::fromStdString(ProgramPlaceFor(exeDir.toStdString()).PluginFolder);
}
