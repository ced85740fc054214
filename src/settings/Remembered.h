#pragma once

#include <optional>
#include <string>

#include "IniFile.h"
#include "PictureFileKind.h"
#include "PictureGrids.h"
#include "RecentFiles.h"

// The main window's place on the screen when it last closed.
struct TWindowPlace {
    int Left = 0;
    int Top = 0;
    int Width = 0;  // outer size, screen pixels, at least 1
    int Height = 0;
    bool Maximized = false;
    friend bool operator==(const TWindowPlace&, const TWindowPlace&) = default;
};

// The choices of the export dialog when it was last accepted.
struct TExportChoices {
    std::string Folder;
    std::string NameTemplate;
    TPictureFileKind Format = TPictureFileKind::Png;
    bool SkipEmpty = false;
    bool Partial = false;
    bool Trim = false;
    // "None", "JSON" or "Tiled"; the window reads any other name as none.
    std::string DataFile = "None";
    friend bool operator==(const TExportChoices&, const TExportChoices&) = default;
};

// What the program remembers from one run to the next besides the specified settings, in sections
// of its own ("RecentFiles", "PictureGrids", "MainWindow", "ExportCells"); the rest of the file stays
// as it is.
struct TRemembered {
    TRecentFiles Recent;
    TPictureGrids Grids;
    std::optional<TWindowPlace> Window;
    std::optional<TExportChoices> Export;
};

// A section missing or unreadable leaves its part empty (nothing remembered).
TRemembered ReadRemembered(const TIniFile& ini);
// Writes every part that holds something.
void WriteRemembered(TIniFile& ini, const TRemembered& remembered);
