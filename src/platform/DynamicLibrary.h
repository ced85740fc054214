#pragma once

#include <string>

// A shared library loaded at run time, unloaded when the object goes. Stands in for the system's
// library loading, symbol look-up by name and unloading.
class TDynamicLibrary {
public:
    TDynamicLibrary() = default;
    // Loads the library at path, resolving every symbol now so that a library with missing
    // dependencies fails here rather than in a later call; Loaded() tells whether it worked. A path
    // without '/' is looked up in the system's library folders instead.
    explicit TDynamicLibrary(const std::string& path);
    ~TDynamicLibrary();
    TDynamicLibrary(TDynamicLibrary&& other) noexcept;
    TDynamicLibrary& operator=(TDynamicLibrary&& other) noexcept;
    TDynamicLibrary(const TDynamicLibrary&) = delete;
    TDynamicLibrary& operator=(const TDynamicLibrary&) = delete;

    bool Loaded() const { return handle_ != nullptr; }
    // Address of the exported symbol, or null when the library does not export it.
    void* Symbol(const char* name) const;

private:
    void Unload();

    void* handle_ = nullptr;
};
