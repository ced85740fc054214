/*
 * Copies the five program slots and the two path settings between TSettings and the INI file. Each
 * slot has its own section, and both paths sit in one shared section. Reading keeps the caller's
 * values for missing path keys. Writing leaves out keys whose value matches what their absence
 * already means.
 */
#include "Settings.h"

#include "Utf8Text.h"

namespace {

constexpr const char* kSlotSectionPrefix = "Soft";
constexpr const char* kEnabledKey = "Enabled";
constexpr const char* kNameKey = "Name";
constexpr const char* kFileKey = "File";
constexpr const char* kExchangeKey = "Exchange";
constexpr const char* kPathSection = "Path";
constexpr const char* kTempKey = "Temp";
constexpr const char* kSusieKey = "Susie";

// Slot sections count from zero, "Soft0" to "Soft4", unlike the captions, which count from one.
std::string SlotSection(int slot) { return kSlotSectionPrefix + std::to_string(slot); }

}  // namespace

void ReadSettings(const TIniFile& ini, TSettings& settings) {
    for (int slot = 0; slot < kSoftSlotCount; ++slot) {
        const std::string section = SlotSection(slot);
        TSoftSlotSettings& target = settings.Slots[size_t(slot)];
        target.Enabled = ini.ReadBool(section, kEnabledKey, false);
        // Missing keys give every slot the unregistered name and the placeholder program.
        target.Name = ini.ReadString(section, kNameKey, kUnregisteredName);
        target.File = ini.ReadString(section, kFileKey, kNoProgramFile);
        target.Exchange = ExchangeFormatNamed(
            ini.ReadString(section, kExchangeKey, ExchangeFormatName(kDefaultPictureFileKind)));
    }
    // A missing key keeps whatever the caller put in settings, so the defaults must be filled in
    // before reading.
    settings.TempDir = ini.ReadString(kPathSection, kTempKey, settings.TempDir);
    settings.SpiDir = ini.ReadString(kPathSection, kSusieKey, settings.SpiDir);
}

void WriteSettings(TIniFile& ini, const TSettings& settings) {
    for (int slot = 0; slot < kSoftSlotCount; ++slot) {
        const std::string section = SlotSection(slot);
        const TSoftSlotSettings& source = settings.Slots[size_t(slot)];
        ini.WriteBool(section, kEnabledKey, source.Enabled);
        // Utf8Mid counts characters, not bytes, so a name cut at 255 is not split inside a
        // multi-byte character.
        ini.WriteString(section, kNameKey, Utf8Mid(source.Name, 0, kMaxSlotNameCharacters));
        ini.WriteString(section, kFileKey, source.File);
        // The default kind, that of every slot that does not say otherwise, keeps the file as it was.
        if (source.Exchange == kDefaultPictureFileKind) {
            ini.DeleteKey(section, kExchangeKey);
        } else {
            ini.WriteString(section, kExchangeKey, ExchangeFormatName(source.Exchange));
        }
    }
    // TempDir is always written, even when it is empty.
    ini.WriteString(kPathSection, kTempKey, settings.TempDir);
    // Removing the key, rather than writing an empty value, lets reading fall back to the caller's
    // default.
    if (settings.SpiDir.empty()) {
        ini.DeleteKey(kPathSection, kSusieKey);
    } else {
        ini.WriteString(kPathSection, kSusieKey, settings.SpiDir);
    }
}
