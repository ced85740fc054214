/*
 * Lets the user choose a plug-in folder by picking any file in it. The dialog starts from the
 * remembered folder, or from the folder bundled beside the program when none is set.
 */
#include "FileNames.h"
#include "Main.h"
#include "PluginPicture.h"

namespace {

constexpr const char* kProposedPlugin = "Ifjpeg.spi";

}  // namespace

void TfmMain::mnSusieClick() {
    const QString folder = spiDir_.isEmpty() ? BundledPluginFolder(exeDir_) : spiDir_;
    dlgOpenSpi.FileName = IncludeTrailingSeparator(folder) + kProposedPlugin;
    if (!prompt_.Execute(this, dlgOpenSpi)) {
        return;
    }
    // Only the chosen file's folder matters.
    spiDir_ = IncludeTrailingSeparator(ExtractFileDir(dlgOpenSpi.FileName));
    prompt_.Message(this, tr("設定しました"), spiDir_, TMessageButtons::Ok, TMessageIcon::None);
}
