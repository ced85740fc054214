#pragma once

#include <QString>
#include <string>

// Path rules of the loader and of saving. The folder separator is '/'.

// From the last '.' after the last separator to the end, e.g. ".Bmp"; empty when there is none.
QString ExtractFileExt(const QString& path);
// The name without its folder.
QString ExtractFileName(const QString& path);
// The folder without a trailing separator, except for the root "/"; empty for a bare name.
QString ExtractFileDir(const QString& path);
// path with its extension replaced by ext (which starts with '.'), or ext appended when it has none.
QString ChangeFileExt(const QString& path, const QString& ext);
// Folder with one trailing separator added when it has none.
QString IncludeTrailingSeparator(const QString& folder);
// Folder with one trailing separator removed when it ends in one.
QString ExcludeTrailingSeparator(const QString& folder);
// The path as the system's file functions take it.
std::string LocalPath(const QString& path);
