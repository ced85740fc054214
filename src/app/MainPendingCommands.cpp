#include "MainPendingCommands.h"

#include <QAction>

#include "Main.h"

// The editing features are not part of this build yet: their menu items are in place, disabled, and
// these commands do nothing.

void DisableUnbuiltCommands(TfmMain& window) {
    QAction* const unbuilt[] = {
        window.mnCut,  window.mnCopy,  window.mnPaste,  window.mnCopyToFile,  window.mnPasteFromFile,
        window.mnpCut, window.mnpCopy, window.mnpPaste, window.mnpCopyToFile, window.mnpPasteFromFile,
    };
    for (QAction* item : unbuilt) {
        item->setEnabled(false);
    }
}

void TfmMain::mnEditClick() { UpdateHistoryItems(); }

void TfmMain::mnCutCopyClick(QAction*) {}

void TfmMain::mnPasteClick() {}

void TfmMain::mnCopyToFileClick() {}

void TfmMain::mnPasteFromFileClick() {}
