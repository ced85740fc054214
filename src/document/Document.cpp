/*
 * Carries out the document's operations: each one updates the edited picture, the file name, the
 * grid or the selection fields, then reports what it changed through Changed. Picture edits go
 * through EditPicture, so each one is followed by a Picture notice. The selection lives in selX_,
 * selY_, selWd_ and selHt_, with selX_ at -1 for none. Between BeginDrag and EndDrag, anchorX_ and
 * anchorY_ hold the snapped corner of the first cell, and DragTo measures the selection from
 * there.
 */
#include "Document.h"

#include <utility>

#include "Grid.h"
#include "Image.h"

TDocument::TDocument(int64_t maxHistoryBytes) : picture_(maxHistoryBytes) {}

// With no listener set, the change still happens and the notice is dropped.
void TDocument::Changed(TDocumentChange change) {
    if (OnChanged) {
        OnChanged(change);
    }
}

template <typename Edit>
void TDocument::EditPicture(Edit edit) {
    edit();
    Changed(TDocumentChange::Picture);
}

// Width and height become the far corner: a selection at (10, 20) sized 32 by 16 gives Rect(10,
// 20, 42, 36).
TRect TDocument::SelectionRect() const { return Rect(selX_, selY_, selX_ + selWd_, selY_ + selHt_); }

void TDocument::Open(TPicture picture, std::string fileName) {
    picture_.Open(std::move(picture));
    fileName_ = std::move(fileName);
    // The anchor is reset, so a drag begun before opening does not go on over the new picture.
    anchorX_ = anchorY_ = -1;
    selX_ = selY_ = -1;
    selWd_ = picture_.Width();
    selHt_ = picture_.Height();
    Changed(TDocumentChange::Picture);
    Changed(TDocumentChange::File);
}

// Open has already told File before the picture is marked unsaved, so File is told again once
// Modified() has changed.
void TDocument::OpenUnsaved(TPicture picture, std::string fileName) {
    Open(std::move(picture), std::move(fileName));
    picture_.MarkUnsaved();
    Changed(TDocumentChange::File);
}

void TDocument::New(TPicture picture) {
    picture_.Open(std::move(picture));
    fileName_.clear();
    Changed(TDocumentChange::Picture);
}

void TDocument::Saved(std::string fileName) {
    fileName_ = std::move(fileName);
    picture_.MarkClean();
    Changed(TDocumentChange::File);
}

TPicture TDocument::Piece() const {
    TImage image;
    // The image takes the selection's size first, so copying from (selX_, selY_) fills exactly the
    // selected area.
    image.SetSize(selWd_, selHt_);
    if (Selected()) {
        image.CopyFrom(picture_.Current(), selX_, selY_);
    } else {
        image.Assign(picture_.Current());
    }
    return image.ReleasePicture();
}

void TDocument::Cut() {
    if (Selected()) {
        EditPicture([&] { picture_.FillRect(SelectionRect()); });
    }
}

void TDocument::Paste(const TPicture& piece) {
    const TRect target = Selected() ? SelectionRect() : Rect(0, 0, picture_.Width(), picture_.Height());
    EditPicture([&] { picture_.StretchDraw(target, piece); });
}

void TDocument::PasteActualSize(const TPicture& piece) {
    // Without a selection, the piece lands at the picture's top-left corner.
    const int x = Selected() ? selX_ : 0;
    const int y = Selected() ? selY_ : 0;
    // Picture coordinates stay far inside int, so the far corner cannot overflow.
    const TRect target = Rect(x, y, x + piece.Width(), y + piece.Height());
    EditPicture([&] { picture_.StretchDraw(target, piece); });
}

void TDocument::PutBack(TPicture piece) {
    // Paste sends its own Picture notice, so this branch returns before the whole-picture steps
    // below.
    if (Selected()) {
        Paste(piece);
        return;
    }
    EditPicture([&] { picture_.Replace(std::move(piece)); });
    // Only a whole-picture replacement changes the picture's size, so only this branch resizes the
    // selection and sends an extra Selection notice.
    selWd_ = picture_.Width();
    selHt_ = picture_.Height();
    Changed(TDocumentChange::Selection);
}

void TDocument::Replace(TPicture picture) {
    EditPicture([&] { picture_.Replace(std::move(picture)); });
}

void TDocument::Undo() {
    if (picture_.CanUndo()) {
        picture_.Undo();
        Changed(TDocumentChange::Picture);
    }
}

void TDocument::Redo() {
    if (picture_.CanRedo()) {
        picture_.Redo();
        Changed(TDocumentChange::Picture);
    }
}

void TDocument::ClearSelection() {
    selX_ = selY_ = -1;
    selWd_ = picture_.Width();
    selHt_ = picture_.Height();
    // Clearing the selection also turns fixed size off.
    fixedSize_ = false;
    Changed(TDocumentChange::Selection);
}

void TDocument::Select(const TRect& rect) {
    // The corners are taken as given, with no snapping and no reordering.
    selX_ = rect.Left;
    selY_ = rect.Top;
    selWd_ = rect.Right - rect.Left;
    selHt_ = rect.Bottom - rect.Top;
    Changed(TDocumentChange::Selection);
}

void TDocument::SetFixedSize(bool fixed) { fixedSize_ = fixed; }

// The far edges are added in int64_t, so selX_ + selWd_ cannot overflow int near its limit.
bool TDocument::InSelection(int px, int py) const {
    // Without a selection the fields still decide, as the edges of a selection at (-1, -1) would.
    return selX_ <= px && int64_t(px) <= int64_t(selX_) + selWd_ && selY_ <= py &&
           int64_t(py) <= int64_t(selY_) + selHt_;
}

void TDocument::BeginDrag(int px, int py) {
    // Snap gives the corner of the cell under the point, and both the selection and the anchor
    // start there. Without fixed size, the selection becomes exactly one cell.
    selX_ = anchorX_ = Snap(px, grid_.OffsetX, grid_.CellWd, grid_.SpacingX);
    selY_ = anchorY_ = Snap(py, grid_.OffsetY, grid_.CellHt, grid_.SpacingY);
    if (!fixedSize_) {
        selWd_ = grid_.CellWd;
        selHt_ = grid_.CellHt;
    }
    Changed(TDocumentChange::Selection);
}

void TDocument::DragTo(int px, int py) {
    if (!Dragging()) {
        return;
    }
    const int cx = Snap(px, grid_.OffsetX, grid_.CellWd, grid_.SpacingX);
    const int cy = Snap(py, grid_.OffsetY, grid_.CellHt, grid_.SpacingY);
    // A fixed-size selection keeps selWd_ and selHt_ and only moves its corner to the cell under
    // the pointer.
    if (fixedSize_) {
        selX_ = cx;
        selY_ = cy;
    } else {
        // DragSpan turns the anchor cell and the current cell into a start and a length on each
        // axis.
        const TDragSpan across = DragSpan(anchorX_, cx, grid_.CellWd, grid_.SpacingX);
        const TDragSpan down = DragSpan(anchorY_, cy, grid_.CellHt, grid_.SpacingY);
        selX_ = across.Start;
        selWd_ = across.Length;
        selY_ = down.Start;
        selHt_ = down.Length;
    }
    Changed(TDocumentChange::Selection);
}

// Only the anchor is cleared; the selection the drag made stays.
void TDocument::EndDrag() { anchorX_ = anchorY_ = -1; }

void TDocument::SetCellSize(int cellWd, int cellHt) {
    grid_.CellWd = cellWd;
    grid_.CellHt = cellHt;
    // A fixed size keeps the selection's size when the cells change.
    if (!fixedSize_) {
        selWd_ = cellWd;
        selHt_ = cellHt;
    }
    Changed(TDocumentChange::Grid);
}

void TDocument::SetOffset(int offsetX, int offsetY) {
    grid_.OffsetX = offsetX;
    grid_.OffsetY = offsetY;
    // Only an existing selection moves, so selX_ of -1 still means none afterwards.
    if (Selected()) {
        selX_ = NearestCellEdge(selX_, offsetX, grid_.CellWd, grid_.SpacingX);
        selY_ = NearestCellEdge(selY_, offsetY, grid_.CellHt, grid_.SpacingY);
    }
    Changed(TDocumentChange::Grid);
}

// Changing the spacing leaves the selection where it is.
void TDocument::SetSpacing(int spacingX, int spacingY) {
    grid_.SpacingX = spacingX;
    grid_.SpacingY = spacingY;
    Changed(TDocumentChange::Grid);
}

void TDocument::SetZoomExp(float zoomExp) {
    zoomExp_ = zoomExp;
    Changed(TDocumentChange::Zoom);
}
