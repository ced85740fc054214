#pragma once

#include <string>

// Writes text into path through a temporary file beside it, so a failure leaves any previous file
// intact. Raises EStreamError.
void WriteTextFile(const std::string& path, const std::string& text);

// target's path as seen from folder ("../art/sheet.png"), for a data file that names its picture;
// both may be relative to the current folder, and links are followed as the system does.
std::string PathFrom(const std::string& folder, const std::string& target);

// The folder that holds the file at path ("." for a bare name).
std::string FolderOf(const std::string& path);
