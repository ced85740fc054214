#include "Main.h"
#include "Resize.h"

// The dialog applies the new size itself when the user confirms it. The window takes the keyboard
// back at once, also where no window manager hands it back.
void TfmMain::mnResizeClick() {
    fmResize->exec();
    activateWindow();
}
