/*
 * Reads and writes the window's settings file and moves settings between the slot menu items, the
 * window's folders and the options dialog. LoadSettings fills the external program slots and
 * folders and keeps a copy of what it read. SaveSettings rebuilds the settings from the menu
 * items, writes back the bytes it read wherever the text shows them unchanged, and stores the grid
 * and window place with them. The options dialog gets its start from OptionChoices and hands its
 * result to ApplyOptions.
 */
#include <QAction>

#include "Exception.h"
#include "FileOps.h"
#include "IniFile.h"
#include "Main.h"
#include "Option.h"
#include "PluginPicture.h"
#include "Settings.h"
#include "SettingsPlace.h"
#include "SlotItems.h"

// The slot menus and the settings slots are indexed by the same slot number, so their counts must
// match.
static_assert(TfmMain::kExternalProgramSlots == kSoftSlotCount);

namespace {

// Everything before the last '/'. With no '/', rfind gives npos and the whole string is kept.
std::string FolderOf(const std::string& file) { return file.substr(0, file.rfind('/')); }

// The bytes the file held when the window's text still shows them unchanged; else the text's.
void KeepReadBytes(std::string& written, const std::string& read) {
    // Bytes that do not survive a round trip through QString would change when saved. If the read
    // bytes round-trip to exactly the text being written, the text was not edited, and the bytes
    // as read are kept.
    if (QString::fromStdString(read).toStdString() == written) {
        written = read;
    }
}

}  // namespace

void TfmMain::LoadSettings() {
    TSettings settings;
    // The current folders go in first, so ReadSettings starts from them.
    settings.TempDir = tempDir_.toStdString();
    settings.SpiDir = spiDir_.toStdString();
    const TIniFile ini(SettingsPlaceFor(exeDir_.toStdString()).File);
    ReadSettings(ini, settings);
    remembered_ = ReadRemembered(ini);
    for (int slot = 0; slot < kExternalProgramSlots; ++slot) {
        const TSoftSlotSettings& read = settings.Slots[size_t(slot)];
        SetSlotItems(mnSoft[size_t(slot)], mnpSoft[size_t(slot)], slot, read.Enabled,
                     ShownSlotName(read.Name), QString::fromStdString(read.File));
        softExchange_[size_t(slot)] = read.Exchange;
    }
    tempDir_ = QString::fromStdString(settings.TempDir);
    spiDir_ = QString::fromStdString(settings.SpiDir);
    // Kept for SaveSettings, which compares each text it writes against these values.
    readSettingsBytes_ = std::make_shared<const TSettings>(settings);
}

void TfmMain::SaveSettings() {
    TSettings settings;
    for (int slot = 0; slot < kExternalProgramSlots; ++slot) {
        const QAction* item = mnSoft[size_t(slot)];
        TSoftSlotSettings& written = settings.Slots[size_t(slot)];
        written.Enabled = item->isEnabled();
        written.Name = StoredSlotName(SlotName(item));
        written.File = SlotHint(item).toStdString();
        written.Exchange = softExchange_[size_t(slot)];
    }
    settings.TempDir = tempDir_.toStdString();
    // The plug-ins beside the program are found without a setting; writing their folder would keep
    // an old path after the program moved.
    settings.SpiDir = spiDir_ == BundledPluginFolder(exeDir_) ? std::string() : spiDir_.toStdString();
    if (readSettingsBytes_) {
        for (int slot = 0; slot < kExternalProgramSlots; ++slot) {
            KeepReadBytes(settings.Slots[size_t(slot)].Name, readSettingsBytes_->Slots[size_t(slot)].Name);
            KeepReadBytes(settings.Slots[size_t(slot)].File, readSettingsBytes_->Slots[size_t(slot)].File);
        }
        KeepReadBytes(settings.TempDir, readSettingsBytes_->TempDir);
        KeepReadBytes(settings.SpiDir, readSettingsBytes_->SpiDir);
    }
    // The grid and window place are taken just before writing, so the file holds their state at
    // saving.
    RememberGrid();
    remembered_.Window = CurrentWindowPlace();
    const std::string file = SettingsPlaceFor(exeDir_.toStdString()).File;
    try {
        ForceDirectories(FolderOf(file));
        TIniFile ini(file);
        WriteSettings(ini, settings);
        WriteRemembered(ini, remembered_);
        ini.UpdateFile();
    } catch (const std::exception& error) {
        // Any failure in making the folder or writing the file becomes one user message that names
        // the file.
        throw Exception(
            USER_TEXT("TfmMain", "設定ファイル %1 に書き込めません。\n%2").Arg(file).Arg(MessageOf(error)));
    }
}

void TfmMain::SetProgramFolders(const QString& exeDir, const QString& tempDir, const QString& spiDir) {
    exeDir_ = exeDir;
    tempDir_ = tempDir;
    spiDir_ = spiDir;
}

TOptionChoices TfmMain::OptionChoices() const {
    TOptionChoices choices;
    for (size_t i = 0; i < size_t(kExternalProgramSlots); ++i) {
        const QAction* item = mnSoft[i];
        choices.Slots[i] = {item->isEnabled(), SlotName(item), SlotHint(item), softExchange_[i]};
    }
    choices.TempDir = tempDir_;
    return choices;
}

void TfmMain::ApplyOptions(const TOptionChoices& choices) {
    for (int slot = 0; slot < kExternalProgramSlots; ++slot) {
        const TSoftSlotChoice& choice = choices.Slots[size_t(slot)];
        SetSlotItems(mnSoft[size_t(slot)], mnpSoft[size_t(slot)], slot, choice.Enabled, choice.Name,
                     choice.File);
        softExchange_[size_t(slot)] = choice.Exchange;
    }
    // An empty folder means the one the exchange files use by default.
    tempDir_ = choices.TempDir.isEmpty()
                   ? QString::fromStdString(SettingsPlaceFor(exeDir_.toStdString()).DefaultTempDir)
                   : choices.TempDir;
}

void TfmMain::mnSoftRegistClick() {
    fmOption->SetChoices(OptionChoices());
    // Cancelling leaves every slot and folder as it was.
    if (fmOption->exec() == QDialog::Accepted) {
        ApplyOptions(fmOption->Choices());
    }
}
