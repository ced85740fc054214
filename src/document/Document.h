#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "EditedPicture.h"
#include "PictureFileKind.h"
#include "SheetGrid.h"

// What an operation of the document changed, so that the view redraws only that.
enum class TDocumentChange {
    Picture,    // pixels or size (the selection may have changed with them)
    Selection,  // the selection or the drag
    Grid,       // cell size, offset or spacing (the selection may have moved onto the new grid)
    Zoom,       // the zoom step
    File,       // the file's name, or whether the picture is modified
};

// The document the main window shows and edits: the picture with its undo history, the file it
// belongs to, the one grid that selecting, the grid lines and exporting share, the selection and the
// zoom. Every change is one of the operations below; each tells OnChanged what it changed. Whether
// the picture is modified follows from its history: it is clean exactly as last opened or saved.
class TDocument {
public:
    explicit TDocument(int64_t maxHistoryBytes = kMaxHistoryBytes);
    TDocument(const TDocument&) = delete;
    TDocument& operator=(const TDocument&) = delete;

    // Called after every operation that changed something.
    std::function<void(TDocumentChange)> OnChanged;

    const TEditedPicture& Picture() const { return picture_; }
    const TPicture& Current() const { return picture_.Current(); }
    // Its pixels; the object stays the same for the document's whole life.
    const TBitmap& Bmp() const { return picture_.Pixels(); }
    bool Modified() const { return !picture_.IsClean(); }
    bool CanUndo() const { return picture_.CanUndo(); }
    bool CanRedo() const { return picture_.CanRedo(); }

    // The full path of the picture's file, as UTF-8; empty while untitled.
    const std::string& FileName() const { return fileName_; }
    TPictureFileKind FileKind() const { return PictureFileKindOf(fileName_); }

    const TSheetGrid& Grid() const { return grid_; }
    int CellWd() const { return grid_.CellWd; }
    int CellHt() const { return grid_.CellHt; }

    // A selection exists exactly when SelX >= 0; -1 means none. Without one, SelWd and SelHt keep
    // the size the fixed-size selection takes.
    bool Selected() const { return selX_ >= 0; }
    int SelX() const { return selX_; }
    int SelY() const { return selY_; }
    int SelWd() const { return selWd_; }
    int SelHt() const { return selHt_; }
    TRect SelectionRect() const;
    // The selection keeps its size when a click or a drag moves it.
    bool FixedSize() const { return fixedSize_; }
    // A drag is under way from the anchor cell's top-left corner.
    bool Dragging() const { return anchorX_ >= 0; }

    // The view shows the picture at scale 2^ZoomExp.
    float ZoomExp() const { return zoomExp_; }

    // Opening: the picture with a new, clean history, named fileName (empty: untitled); the selection
    // is cleared and its size becomes the picture's.
    void Open(TPicture picture, std::string fileName);
    // A picture that was not saved when its window ended, opened as Open does but modified: it differs
    // from its file until it is saved.
    void OpenUnsaved(TPicture picture, std::string fileName);
    // A new, untitled picture with a clean history; the selection stays as it is.
    void New(TPicture picture);
    // The picture was written to fileName: that is its name now, and it is clean.
    void Saved(std::string fileName);

    // The piece that copying takes: the selection (blank where it reaches past the picture),
    // or the whole picture without one.
    TPicture Piece() const;
    // Blanks the selection as the picture blanks pixels, one undoable step; nothing without a selection.
    void Cut();
    // Stretches piece into the selection, or over the whole picture without one, one undoable step;
    // an empty piece changes nothing.
    void Paste(const TPicture& piece);
    // Draws piece at its own size with its top-left at the selection's (the picture's without one),
    // clipped to the picture, with its transparency, one undoable step; an empty piece changes nothing.
    void PasteActualSize(const TPicture& piece);
    // A piece coming back from an external program: pasted into the selection, or, without one,
    // replacing the whole picture, whose size it takes (the selection's size follows).
    void PutBack(TPicture piece);
    // The picture made anew from itself (resized), one undoable step; the selection stays.
    void Replace(TPicture picture);
    void Undo();
    void Redo();

    void ClearSelection();
    // Selects rect as it is (not snapped to the grid).
    void Select(const TRect& rect);
    void SetFixedSize(bool fixed);
    // A press at picture point (px, py) selects the grid cell under it (at the fixed size when that
    // is on) and starts a drag.
    void BeginDrag(int px, int py);
    // Drags to the cell under (px, py): the fixed-size selection moves there, any other spans the
    // cells from the anchor cell to it. Nothing without a drag.
    void DragTo(int px, int py);
    void EndDrag();
    // Whether (px, py) lies inside the selection, edges included.
    bool InSelection(int px, int py) const;

    // The cell size; the selection takes it unless its size is fixed.
    void SetCellSize(int cellWd, int cellHt);
    // The offset of the grid; the selection moves to the nearest cell edges of the new grid.
    void SetOffset(int offsetX, int offsetY);
    void SetSpacing(int spacingX, int spacingY);
    void SetZoomExp(float zoomExp);

private:
    void Changed(TDocumentChange change);
    // Runs an edit of the picture and tells of it.
    template <typename Edit>
    void EditPicture(Edit edit);

    TEditedPicture picture_;
    std::string fileName_;
    TSheetGrid grid_;
    int selX_ = -1;
    int selY_ = -1;
    int selWd_ = 32;
    int selHt_ = 32;
    bool fixedSize_ = false;
    int anchorX_ = -1;
    int anchorY_ = -1;
    float zoomExp_ = 0;
};
