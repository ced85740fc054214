#include "Spiload.h"

#include <fcntl.h>
#include <malloc.h>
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

// Whether the block holds the bytes it claims: the count at its start comes from the plug-in, the
// allocation's size from the allocator.
bool HoldsWhatItClaims(HGLOBAL block) {
    const size_t allocated = malloc_usable_size(block);
    return allocated >= global_memory::kHeaderBytes &&
           GlobalSize(block) <= allocated - global_memory::kHeaderBytes;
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
        const std::string path = folder_ + "/" + name;
        Tell(path, TSpiCall::Load);
        if (auto plugin = TSpi_plugin::Load(path)) {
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
        Tell(plugin->path, TSpiCall::IsSupported);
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
        TGlobalHandle header;
        TGlobalHandle pixels;
        if (!DecodeBlocks(header, pixels)) {
            return false;
        }
        const size_t pixelBytes = pixels.Size();
        return TransferDib(*bitmap_, alpha_, header.Data(), header.Size(),
                           TPixelMemory::Adopt(pixels.Release(), global_memory::kHeaderBytes, pixelBytes));
    } catch (const std::exception&) {
        return false;
    }
}

bool TSpiload::DecodeBlocks(TGlobalHandle& header, TGlobalHandle& pixels) {
    refusal_ = TSpiRefusal::None;
    if (bitmap_ == nullptr) {
        bitmap_ = std::make_unique<TBitmap>();
    }
    // Without "GetPictureInfo" the picture's size is unknown.
    if (bitmapReader_ || chosen_ == nullptr || chosen_->getPictureInfo == nullptr) {
        return false;
    }
    SpiPictureInfo info{};
    Tell(chosen_->path, TSpiCall::GetPictureInfo);
    if (chosen_->getPictureInfo(fileName_.c_str(), 0, kSpiFileInput, &info) != kSpiOk) {
        return false;
    }
    {
        const TGlobalHandle text(info.textInfo);
        // Sizes past the picture limit raise here, before the plug-in decodes anything. The
        // transfer replaces or writes every pixel, so no memory is taken yet.
        bitmap_->SetSizeUnfilled(info.width, info.height);
    }
    HGLOBAL headerBlock = nullptr;
    HGLOBAL pixelBlock = nullptr;
    Tell(chosen_->path, TSpiCall::GetPicture);
    const int32_t result =
        chosen_->getPicture(fileName_.c_str(), 0, kSpiFileInput, &headerBlock, &pixelBlock, nullptr, 0);
    // One block handed over twice is freed once.
    if (headerBlock == pixelBlock && headerBlock != nullptr) {
        GlobalFree(headerBlock);
        refusal_ = TSpiRefusal::SameBlock;
        return false;
    }
    // Blocks handed over with an error are the host's all the same.
    TGlobalHandle headerOwner(headerBlock);
    TGlobalHandle pixelOwner(pixelBlock);
    if (result != kSpiOk) {
        return false;
    }
    if (headerBlock == nullptr || pixelBlock == nullptr) {
        return false;
    }
    if (!HoldsWhatItClaims(headerBlock) || !HoldsWhatItClaims(pixelBlock)) {
        refusal_ = TSpiRefusal::LyingSize;
        return false;
    }
    header = std::move(headerOwner);
    pixels = std::move(pixelOwner);
    return true;
}

void TSpiload::Tell(const std::string& pluginPath, TSpiCall call) const {
    if (OnCall) {
        OnCall(pluginPath, call);
    }
}

bool TransferDib(TBitmap& bitmap, TBitmap& alpha, const uint8_t* header, size_t headerSize,
                 TPixelMemory pixels) {
    // The common 24-bit result becomes the picture's own memory; any other goes through the reader.
    if (AdoptDibRows(bitmap, pixels, header, headerSize)) {
        alpha = TBitmap();
        return true;
    }
    return SetDIBits(bitmap, pixels.Data(), pixels.Size(), header, headerSize, &alpha) > 0;
}
