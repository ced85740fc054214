/*
 * Owns one handle from dlopen and closes it exactly once. Moving a library clears the source's
 * handle, so only the new owner closes it. Symbol gives null for an unloaded library.
 */
#include "DynamicLibrary.h"

#include <dlfcn.h>

#include <utility>

TDynamicLibrary::TDynamicLibrary(const std::string& path)
    // Local binding keeps one library's symbols from standing in for another's of the same name.
    : handle_(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {}

TDynamicLibrary::~TDynamicLibrary() { Unload(); }

TDynamicLibrary::TDynamicLibrary(TDynamicLibrary&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)) {}

TDynamicLibrary& TDynamicLibrary::operator=(TDynamicLibrary&& other) noexcept {
    // Without this check a self-move would close the handle and then take back the now-null one.
    if (this != &other) {
        Unload();
        handle_ = std::exchange(other.handle_, nullptr);
    }
    return *this;
}

void* TDynamicLibrary::Symbol(const char* name) const {
    return handle_ != nullptr ? dlsym(handle_, name) : nullptr;
}

void TDynamicLibrary::Unload() {
    if (handle_ != nullptr) {
        dlclose(handle_);
        handle_ = nullptr;
    }
}
