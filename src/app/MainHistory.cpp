#include <QAction>

#include "Main.h"

void TfmMain::mnUndoClick() {
    if (Picture.CanUndo()) {
        Picture.Undo();
        Modified = !Picture.IsClean();
        UpdateView(true);
    }
}

void TfmMain::mnRedoClick() {
    if (Picture.CanRedo()) {
        Picture.Redo();
        Modified = !Picture.IsClean();
        UpdateView(true);
    }
}

void TfmMain::UpdateHistoryItems() {
    mnUndo->setEnabled(Picture.CanUndo());
    mnpUndo->setEnabled(Picture.CanUndo());
    mnRedo->setEnabled(Picture.CanRedo());
    mnpRedo->setEnabled(Picture.CanRedo());
}
