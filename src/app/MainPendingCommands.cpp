#include "Main.h"

// The editing, canvas-size, external-program and settings features are not part of this build yet:
// their menu items are in place and these commands do nothing.

void TfmMain::mnEditClick() {}

void TfmMain::mnCutCopyClick(QAction*) {}

void TfmMain::mnPasteClick() {}

void TfmMain::mnCopyToFileClick() {}

void TfmMain::mnPasteFromFileClick() {}

void TfmMain::mnResizeClick() {}

void TfmMain::mnSoftRegistClick() {}

void TfmMain::mnSoftsClick(QAction*) {}

void TfmMain::LoadSettings() {}

void TfmMain::SaveSettings() {}
