// The exported functions of each of our plug-ins, over the format's own functions (PluginFormat.h).
#include <sys/types.h>

#include <algorithm>
#include <cstring>

#include "PluginFile.h"
#include "PluginFormat.h"

namespace {

// Only the file-input form of the calls is ours.
bool IsFileInput(uint32_t flag, int64_t offset) { return flag == kSpiFileInput && offset >= 0; }

// A failed seek closes the file and gives an empty pointer, which both callers report as
// kSpiFileError.
TFilePtr OpenAt(const char* fileName, int64_t offset) {
    TFilePtr file(std::fopen(fileName, "rb"));
    if (file && fseeko(file.get(), off_t(offset), SEEK_SET) != 0) {
        file.reset();
    }
    return file;
}

constexpr const char* kInterfaceVersion = "00IN";
constexpr int32_t kVersionEntry = 0;
constexpr int32_t kNameEntry = 1;
constexpr int32_t kFirstKindEntry = 2;

// The text of a GetPluginInfo entry; null past the last one.
const char* InfoText(int32_t infoNo) {
    if (infoNo == kVersionEntry) {
        return kInterfaceVersion;
    }
    if (infoNo == kNameEntry) {
        return kFormatPluginName;
    }
    const std::span<const TFormatKind> kinds = FormatKinds();
    // From entry 2 on, entries come in pairs per format kind: even offsets give the patterns and
    // odd ones the description. With one kind, entries 2 and 3 exist and 4 gives null.
    if (infoNo < kFirstKindEntry || size_t(infoNo - kFirstKindEntry) / 2 >= kinds.size()) {
        return nullptr;
    }
    const TFormatKind& kind = kinds[size_t(infoNo - kFirstKindEntry) / 2];
    return (infoNo - kFirstKindEntry) % 2 == 0 ? kind.patterns : kind.description;
}

}  // namespace

int32_t GetPluginInfo(int32_t infoNo, char* buffer, int32_t bufferLength) {
    const char* text = InfoText(infoNo);
    if (text == nullptr || buffer == nullptr || bufferLength <= 0) {
        return 0;
    }
    // Truncates to fit the terminator: with bufferLength 4 and the text "00IN", three characters
    // are copied and 3 is returned.
    const size_t length = std::min(std::strlen(text), size_t(bufferLength) - 1);
    std::memcpy(buffer, text, length);
    buffer[length] = '\0';
    return int32_t(length);
}

int32_t IsSupported(const char*, int32_t fileHandle) { return FormatAccepts(fileHandle) ? 1 : 0; }

int32_t GetPictureInfo(const char* fileName, int64_t offset, uint32_t flag, SpiPictureInfo* info) {
    if (!IsFileInput(flag, offset)) {
        return kSpiUnsupported;
    }
    const TFilePtr file = OpenAt(fileName, offset);
    if (!file) {
        return kSpiFileError;
    }
    *info = SpiPictureInfo{};
    return FormatDescribe(file.get(), *info);
}

// Our plug-ins do not report progress.
int32_t GetPicture(const char* fileName, int64_t offset, uint32_t flag, HGLOBAL* bitmapInfo, HGLOBAL* bits,
                   SpiProgressCallback, intptr_t) {
    if (!IsFileInput(flag, offset)) {
        return kSpiUnsupported;
    }
    const TFilePtr file = OpenAt(fileName, offset);
    if (!file) {
        return kSpiFileError;
    }
    TPluginDib dib;
    const int32_t result = FormatDecode(file.get(), dib);
    // The blocks go to the host only on success; on failure they stay with dib.
    if (result == kSpiOk) {
        dib.Release(bitmapInfo, bits);
    }
    return result;
}
