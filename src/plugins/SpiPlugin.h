#pragma once

#include <memory>
#include <string>

#include "DynamicLibrary.h"
#include "SpiInterface.h"

// One loaded image plug-in library and its entry points. Destroying it unloads the library.
class TSpi_plugin {
public:
    // The plug-in in the library at path; null when the library cannot be loaded or lacks
    // "IsSupported" or "GetPicture", in which case it is unloaded again.
    static std::unique_ptr<TSpi_plugin> Load(const std::string& path);

    std::string path;  // the library's file
    TDynamicLibrary module;
    std::unique_ptr<TSpi_plugin> next;  // the next plug-in of the loader's list

    // Each null when the library does not export it.
    decltype(&IsSupported) isSupported = nullptr;
    decltype(&GetPictureInfo) getPictureInfo = nullptr;
    decltype(&GetPicture) getPicture = nullptr;
    // Asked only for the kinds of file the plug-in names, never while decoding.
    decltype(&GetPluginInfo) getPluginInfo = nullptr;
    // Looked up, never called.
    void* getPreview = nullptr;
    void* getArchiveInfo = nullptr;
    void* getFile = nullptr;
};
