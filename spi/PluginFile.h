#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

// File access shared by our plug-ins.

struct TCloseFile {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using TFilePtr = std::unique_ptr<std::FILE, TCloseFile>;

// Reads count bytes from the start of the file behind fileHandle, wherever its position is;
// false when the file is shorter or cannot be read.
bool ReadFileStart(int32_t fileHandle, uint8_t* buffer, size_t count);

// The rest of the file into bytes; false when it cannot be read or holds more than maxBytes.
bool ReadRest(std::FILE* file, size_t maxBytes, std::vector<uint8_t>& bytes);
