#include "FileNames.h"
#include "Main.h"
#include "PluginPicture.h"

namespace {

constexpr const char* kProposedPlugin = "Ifjpeg.spi";

}  // namespace

void TfmMain::mnSusieClick() {
    const QString folder = SpiDir.isEmpty() ? BundledPluginFolder(ExeDir) : SpiDir;
    dlgOpenSpi.FileName = IncludeTrailingSeparator(folder) + kProposedPlugin;
    if (!prompt_.Execute(this, dlgOpenSpi)) {
        return;
    }
    // Only the chosen file's folder matters.
    SpiDir = IncludeTrailingSeparator(ExtractFileDir(dlgOpenSpi.FileName));
    prompt_.Message(this, tr("設定しました"), SpiDir, TMessageButtons::Ok, TMessageIcon::None);
}
