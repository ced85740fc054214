/*
 * Loads a plug-in library and looks up its entry points by name, keeping the result only when
 * IsSupported and GetPicture were both found.
 */
#include "SpiPlugin.h"

namespace {

template <typename TFunction>
TFunction EntryPoint(const TDynamicLibrary& module, const char* name) {
    return reinterpret_cast<TFunction>(module.Symbol(name));
}

}  // namespace

std::unique_ptr<TSpi_plugin> TSpi_plugin::Load(const std::string& path) {
    TDynamicLibrary module(path);
    if (!module.Loaded()) {
        return nullptr;
    }
    auto plugin = std::make_unique<TSpi_plugin>();
    plugin->isSupported = EntryPoint<decltype(isSupported)>(module, kSpiIsSupportedName);
    plugin->getPictureInfo = EntryPoint<decltype(getPictureInfo)>(module, kSpiGetPictureInfoName);
    plugin->getPicture = EntryPoint<decltype(getPicture)>(module, kSpiGetPictureName);
    plugin->getPluginInfo = EntryPoint<decltype(getPluginInfo)>(module, kSpiGetPluginInfoName);
    // The three optional entry points stay plain addresses, with no function type given to them.
    plugin->getPreview = module.Symbol(kSpiGetPreviewName);
    plugin->getArchiveInfo = module.Symbol(kSpiGetArchiveInfoName);
    plugin->getFile = module.Symbol(kSpiGetFileName);
    if (plugin->isSupported == nullptr || plugin->getPicture == nullptr) {
        return nullptr;
    }
    plugin->path = path;
    // The library is moved in only after the checks, so a refused one stays with the local module.
    plugin->module = std::move(module);
    return plugin;
}
