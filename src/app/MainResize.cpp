#include "Main.h"
#include "Resize.h"

// The dialog makes the resized picture when the user confirms it; the window takes the keyboard back
// at once, also where no window manager hands it back.
void TfmMain::mnResizeClick() {
    const bool confirmed = fmResize->exec() == QDialog::Accepted;
    activateWindow();
    if (confirmed) {
        if (std::optional<TPicture> resized = fmResize->TakeResized()) {
            document_.Replace(std::move(*resized));
        }
    }
}
