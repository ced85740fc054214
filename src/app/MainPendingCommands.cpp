#include "MainPendingCommands.h"

#include <QAction>

#include "Main.h"

// The editing, canvas-size, external-program, plug-in folder and settings features are not part of
// this build yet: their menu items are in place, disabled, and these commands do nothing.

void DisableUnbuiltCommands(TfmMain& window) {
    QAction* const unbuilt[] = {
        window.mnCut,        window.mnCopy,          window.mnPaste,          window.mnResize,
        window.mnCopyToFile, window.mnPasteFromFile, window.mnpCut,           window.mnpCopy,
        window.mnpPaste,     window.mnpCopyToFile,   window.mnpPasteFromFile, window.mnSoftRegist,
        window.mnSusie,
    };
    for (QAction* item : unbuilt) {
        item->setEnabled(false);
    }
}

void TfmMain::mnEditClick() {}

void TfmMain::mnCutCopyClick(QAction*) {}

void TfmMain::mnPasteClick() {}

void TfmMain::mnCopyToFileClick() {}

void TfmMain::mnPasteFromFileClick() {}

void TfmMain::mnResizeClick() {}

void TfmMain::mnSoftRegistClick() {}

void TfmMain::mnSoftsClick(QAction*) {}

void TfmMain::mnSusieClick() {}

void TfmMain::LoadSettings() {}

void TfmMain::SaveSettings() {}
