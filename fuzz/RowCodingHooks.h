#pragma once

#include <cstdint>
#include <string>

#include "PngTypes.h"

// Hooks for files with encoded rows, so that the fuzzers reach the password and row-decoding paths.
inline TPNGPasswordEvent FuzzPasswordHook() {
    return [](TGLDObject&, std::string& password) { password += "!"; };
}

inline TPNGDECodeEvent FuzzRowDecoder() {
    return [](TGLDObject&, uint8_t* row, int length, int, const std::string&) {
        constexpr uint8_t kKey = 0x5A;
        for (int i = 0; i < length; ++i) {
            row[i] ^= kKey;
        }
    };
}
