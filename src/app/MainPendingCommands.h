#pragma once

class TfmMain;

// Disables the menu items (and so their shortcuts) whose commands are not built yet, so that
// nothing on screen silently does nothing. A feature that lands takes its items off the list.
void DisableUnbuiltCommands(TfmMain& window);
