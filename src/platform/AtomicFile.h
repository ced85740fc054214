#pragma once

#include <functional>
#include <string>

#include "Stream.h"

// Writes a file through a temporary file beside it and renames it over the target only when
// write() returned normally, so a failed write never damages the previous file.
void WriteFileAtomically(const std::string& path, const std::function<void(TStream&)>& write);
