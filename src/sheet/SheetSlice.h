#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "CellNames.h"
#include "Picture.h"
#include "SheetCells.h"
#include "SheetGrid.h"

struct TSliceOptions {
    TSheetGrid Grid;
    std::string NameTemplate = kDefaultCellNameTemplate;
    TPictureFileKind Format = kDefaultCellFormat;
    // Cells that hold nothing (see IsEmptyCell) get no file.
    bool SkipEmpty = false;
    // Cells cut by the picture's edges get a file of the part inside the picture; otherwise none.
    bool Partial = false;
    // Each file holds the box of its cell's pixels that are not fully transparent (see ChooseCells).
    bool Trim = false;
    // Where the files go: an existing folder.
    std::string Folder;
    // {name} of the template.
    std::string SheetName;
};

// One cell file to write: the part of the sheet it holds, its cell, and its path.
struct TCellJob {
    TRect Rect;
    TRect Cell;
    std::string Path;
    // The file's name within the folder.
    std::string Name;
};

// What an export of a sheet writes and leaves out.
struct TSlicePlan {
    std::string Folder;
    std::vector<TCellJob> Jobs;
    int64_t EmptySkipped = 0;
    int64_t PartialLeftOut = 0;
    // Jobs whose files exist already, as indices into Jobs.
    std::vector<size_t> Existing;
    // Existing files left as they are (see KeepExisting).
    int64_t ExistingKept = 0;

    // Drops the jobs whose files exist already, so that no file is replaced.
    void KeepExisting();
};

// Every cell of the grid over sheet, with its file name. Raises ECellNameTemplate for a bad
// template, Exception for an invalid grid, a missing folder, too many cells or a name that two cells
// would share.
TSlicePlan PlanSlice(const TPicture& sheet, const TSliceOptions& options);

// Watches and steers WriteCells from another thread.
struct TSliceControl {
    // Files written so far.
    std::atomic<int64_t> Written{0};
    // Set to stop: the cells under way are dropped and never appear.
    std::atomic<bool> Cancel{false};
};

// Writes the cells of plan in format: cut and encoded on every core, each file written beside its
// target under a temporary name and given its own only when complete, a group at a time made durable
// together. Stops early when control.Cancel is set; a failure stops the writing and is raised once
// every thread has stopped. Files written before either stay.
void WriteCells(const TPicture& sheet, const TSlicePlan& plan, TPictureFileKind format,
                TSliceControl& control);
