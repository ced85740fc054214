/*
 * Undo and redo are passed to the document, and the two menu items are enabled only while the
 * document can undo or redo.
 */
#include <QAction>

#include "Main.h"

void TfmMain::mnUndoClick() { document_.Undo(); }

void TfmMain::mnRedoClick() { document_.Redo(); }

void TfmMain::UpdateHistoryItems() {
    mnUndo->setEnabled(document_.CanUndo());
    mnRedo->setEnabled(document_.CanRedo());
}
