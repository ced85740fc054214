#include "Spiload.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>

#include "Bitmap.h"
#include "DibRowAdoption.h"
#include "DibTransfer.h"
#include "FileSearch.h"
#include "PictureFileKind.h"

namespace {

constexpr const char* kPluginPattern = "*.SPI";
// Names the bitmap reader takes instead of a plug-in, besides those of BMP files, in upper case.
constexpr std::array<const char*, 3> kOtherBitmapReaderExtensions = {".ICO", ".WMF", ".EMF"};

bool IsBitmapReaderName(const std::string& path) {
    if (PictureFileKindOf(path) == TPictureFileKind::Bmp) {
        return true;
    }
    std::string extension = FileExtension(path);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return char(std::toupper(c)); });
    return std::find(kOtherBitmapReaderExtensions.begin(), kOtherBitmapReaderExtensions.end(), extension) !=
           kOtherBitmapReaderExtensions.end();
}

}  // namespace

TSpiload::~TSpiload() {
    // One plug-in at a time, so that a long list does not unwind recursively.
    while (plugins_) {
        plugins_ = std::move(plugins_->next);
    }
}

void TSpiload::LoadPlugins(const std::string& folder) {
    folder_ = folder;
    if (folder_.empty()) {
        return;
    }
    std::unique_ptr<TSpi_plugin>* tail = &plugins_;
    while (*tail) {
        tail = &(*tail)->next;
    }
    for (const std::string& name : FindFiles(folder_, kPluginPattern)) {
        if (auto plugin = TSpi_plugin::Load(folder_ + "/" + name)) {
            *tail = std::move(plugin);
            tail = &(*tail)->next;
        }
    }
}

bool TSpiload::SelectPlugin(const std::string& fileName) {
    fileName_ = fileName;
    bitmapReader_ = IsBitmapReaderName(fileName);
    chosen_ = nullptr;
    if (bitmapReader_) {
        return true;
    }
    for (TSpi_plugin* plugin = plugins_.get(); plugin != nullptr; plugin = plugin->next.get()) {
        const int handle = open(fileName_.c_str(), O_RDONLY | O_CLOEXEC);
        // No plug-in is handed a file that is not there.
        if (handle < 0) {
            return false;
        }
        const int32_t answer = plugin->isSupported(fileName_.c_str(), handle);
        close(handle);
        if (answer != 0) {
            chosen_ = plugin;
            return true;
        }
    }
    return false;
}

bool TSpiload::DecodePicture() {
    bitmap_ = std::make_unique<TBitmap>();
    alpha_ = TBitmap();
    try {
        if (bitmapReader_) {
            // Icons and metafiles are no bitmaps: the reader refuses them like any damaged file.
            bitmap_->LoadFromFile(fileName_);
            return !bitmap_->Empty();
        }
        return chosen_ != nullptr && DecodeWithPlugin(*chosen_);
    } catch (const std::exception&) {
        return false;
    }
}

bool TSpiload::DecodeWithPlugin(const TSpi_plugin& plugin) {
    // Without "GetPictureInfo" the picture's size is unknown.
    if (plugin.getPictureInfo == nullptr) {
        return false;
    }
    SpiPictureInfo info{};
    if (plugin.getPictureInfo(fileName_.c_str(), 0, kSpiFileInput, &info) != kSpiOk) {
        return false;
    }
    {
        const TGlobalHandle text(info.textInfo);
        // Sizes past the picture limit raise here, before the plug-in decodes anything. The
        // transfer replaces or writes every pixel, so no memory is taken yet.
        bitmap_->SetSizeUnfilled(info.width, info.height);
    }
    HGLOBAL header = nullptr;
    HGLOBAL pixels = nullptr;
    if (plugin.getPicture(fileName_.c_str(), 0, kSpiFileInput, &header, &pixels, nullptr, 0) != kSpiOk) {
        return false;
    }
    const TGlobalHandle headerBlock(header);
    TGlobalHandle pixelBlock(pixels);
    // The common 24-bit result becomes the picture's own memory; any other goes through the reader.
    if (AdoptDibRows(*bitmap_, pixelBlock, headerBlock.Data(), headerBlock.Size())) {
        return true;
    }
    return SetDIBits(*bitmap_, pixelBlock.Data(), pixelBlock.Size(), headerBlock.Data(), headerBlock.Size(),
                     &alpha_) > 0;
}
