#pragma once

#include <string>

// Whether anything (a file, a folder, a link even to nothing) has this name.
bool PathExists(const std::string& path);

// Creates an empty file of that name, readable and writable by the user only. Raises EStreamError
// naming the file when the name is taken (a symbolic link included) or the folder is not writable,
// so nothing is ever written through a link someone else placed there.
void CreateNewFile(const std::string& path);

// Removes the file; false when it could not be removed (missing included).
bool DeleteFile(const std::string& path);

// Creates a new folder that only the user may enter, named prefix followed by six random
// characters; returns its path. Raises EStreamError naming it on failure.
std::string CreatePrivateFolder(const std::string& prefix);

// Removes an empty folder; false when it could not be removed.
bool DeleteEmptyFolder(const std::string& folder);

// Creates the folder and its missing parents; raises EStreamError naming it on failure.
void ForceDirectories(const std::string& folder);
