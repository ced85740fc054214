// The exported functions of each of our plug-ins, over the format's own functions (PluginFormat.h).
#include <sys/types.h>

#include "PluginFile.h"
#include "PluginFormat.h"

namespace {

// Only the file-input form of the calls is ours.
bool IsFileInput(uint32_t flag, int64_t offset) { return flag == kSpiFileInput && offset >= 0; }

TFilePtr OpenAt(const char* fileName, int64_t offset) {
    TFilePtr file(std::fopen(fileName, "rb"));
    if (file && fseeko(file.get(), off_t(offset), SEEK_SET) != 0) {
        file.reset();
    }
    return file;
}

}  // namespace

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
    if (result == kSpiOk) {
        dib.Release(bitmapInfo, bits);
    }
    return result;
}
