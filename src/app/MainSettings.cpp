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

static_assert(TfmMain::kExternalProgramSlots == kSoftSlotCount);

namespace {

std::string FolderOf(const std::string& file) { return file.substr(0, file.rfind('/')); }

// The bytes the file held when the window's text still shows them unchanged; else the text's.
void KeepReadBytes(std::string& written, const std::string& read) {
    if (QString::fromStdString(read).toStdString() == written) {
        written = read;
    }
}

}  // namespace

void TfmMain::LoadSettings() {
    TSettings settings;
    settings.TempDir = TempDir.toStdString();
    settings.SpiDir = SpiDir.toStdString();
    ReadSettings(TIniFile(SettingsPlaceFor(ExeDir.toStdString()).File), settings);
    for (int slot = 0; slot < kExternalProgramSlots; ++slot) {
        const TSoftSlotSettings& read = settings.Slots[size_t(slot)];
        SetSlotItems(mnSoft[size_t(slot)], mnpSoft[size_t(slot)], slot, read.Enabled,
                     ShownSlotName(read.Name), QString::fromStdString(read.File));
        SoftExchange[size_t(slot)] = read.Exchange;
    }
    TempDir = QString::fromStdString(settings.TempDir);
    SpiDir = QString::fromStdString(settings.SpiDir);
    ReadSettingsBytes = std::make_shared<const TSettings>(settings);
}

void TfmMain::SaveSettings() {
    TSettings settings;
    for (int slot = 0; slot < kExternalProgramSlots; ++slot) {
        const QAction* item = mnSoft[size_t(slot)];
        TSoftSlotSettings& written = settings.Slots[size_t(slot)];
        written.Enabled = item->isEnabled();
        written.Name = StoredSlotName(SlotName(item));
        written.File = SlotHint(item).toStdString();
        written.Exchange = SoftExchange[size_t(slot)];
    }
    settings.TempDir = TempDir.toStdString();
    // The plug-ins beside the program are found without a setting; writing their folder would keep
    // an old path after the program moved.
    settings.SpiDir = SpiDir == BundledPluginFolder(ExeDir) ? std::string() : SpiDir.toStdString();
    if (ReadSettingsBytes) {
        for (int slot = 0; slot < kExternalProgramSlots; ++slot) {
            KeepReadBytes(settings.Slots[size_t(slot)].Name, ReadSettingsBytes->Slots[size_t(slot)].Name);
            KeepReadBytes(settings.Slots[size_t(slot)].File, ReadSettingsBytes->Slots[size_t(slot)].File);
        }
        KeepReadBytes(settings.TempDir, ReadSettingsBytes->TempDir);
        KeepReadBytes(settings.SpiDir, ReadSettingsBytes->SpiDir);
    }
    const std::string file = SettingsPlaceFor(ExeDir.toStdString()).File;
    try {
        ForceDirectories(FolderOf(file));
        TIniFile ini(file);
        WriteSettings(ini, settings);
        ini.UpdateFile();
    } catch (const std::exception& error) {
        throw Exception(
            USER_TEXT("TfmMain", "設定ファイル %1 に書き込めません。\n%2").Arg(file).Arg(MessageOf(error)));
    }
}

void TfmMain::mnSoftRegistClick() { fmOption->exec(); }
