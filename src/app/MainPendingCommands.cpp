#include "MainPendingCommands.h"

#include <QAction>

#include "Main.h"

// The canvas-size feature is not part of this build yet: its menu item is in place, disabled, and its
// command does nothing.

void DisableUnbuiltCommands(TfmMain& window) { window.mnResize->setEnabled(false); }

void TfmMain::mnResizeClick() {}
