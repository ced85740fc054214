#include "SpiHostServer.h"

#include <limits.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "Bitmap.h"
#include "BmpFormat.h"
#include "PluginFilters.h"
#include "SpiHostProtocol.h"
#include "Spiload.h"

namespace {

bool WriteAll(int descriptor, const void* data, size_t size) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    while (size > 0) {
        const ssize_t written = write(descriptor, bytes, size);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        bytes += written;
        size -= size_t(written);
    }
    return true;
}

bool SendRecord(int descriptor, spi_host::TRecordKind kind, const void* fixed, size_t fixedSize,
                const void* rest, size_t restSize) {
    restSize = std::min(restSize, size_t(spi_host::kMaxPayload) - fixedSize);
    const spi_host::TRecordHead head{uint32_t(kind), uint32_t(fixedSize + restSize)};
    std::vector<uint8_t> record(sizeof head + head.length);
    std::memcpy(record.data(), &head, sizeof head);
    if (fixedSize > 0) {
        std::memcpy(record.data() + sizeof head, fixed, fixedSize);
    }
    if (restSize > 0) {
        std::memcpy(record.data() + sizeof head + fixedSize, rest, restSize);
    }
    // One write: a record shorter than the pipe's buffer arrives whole.
    return WriteAll(descriptor, record.data(), record.size());
}

// The bitmap header at the start of a header block; false when the block is too short to hold one.
bool ReadInfoHeader(const std::vector<uint8_t>& block, SpiBitmapInfoHeader& info) {
    if (block.size() < sizeof info) {
        return false;
    }
    std::memcpy(&info, block.data(), sizeof info);
    return true;
}

// Bytes of a row of the bitmap the header describes when its rows are plain (no run-length
// compression) and come bottom-up; 0 otherwise.
size_t BottomUpRowBytes(const SpiBitmapInfoHeader& info) {
    const bool knownBits = info.bitCount == 1 || info.bitCount == 4 || info.bitCount == 8 ||
                           info.bitCount == 16 || info.bitCount == 24 || info.bitCount == 32;
    const bool plain = info.compression == bmp::kBiRgb || (info.compression == bmp::kBiBitfields &&
                                                           (info.bitCount == 16 || info.bitCount == 32));
    if (info.size < uint32_t(bmp::kInfoHeaderSize) || info.width <= 0 || info.height <= 0 || !knownBits ||
        !plain) {
        return 0;
    }
    // The plug-in's width is capped by the picture limit already, so this cannot overflow.
    return size_t(DibRowBytes(info.width, info.bitCount));
}

// Gives back the pages that lie wholly inside [begin, end) of a block about to be freed, so that the
// pixels are not held twice, in the block and in the pixel file, while they are copied.
void ReleasePages(const uint8_t* begin, const uint8_t* end) {
    const auto page = uintptr_t(sysconf(_SC_PAGESIZE));
    const uintptr_t first = (uintptr_t(begin) + page - 1) / page * page;
    const uintptr_t last = uintptr_t(end) / page * page;
    if (first < last) {
        madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED);
    }
}

// Writes rows of rowBytes each from pixels into the pixel file from offset on, in the order given by
// sourceRow (the file's row i comes from the block's row sourceRow(i)), one system call per batch of rows.
// Returns 0, or the system's reason (an errno value) when the file takes no more.
template <typename TSourceRow>
int WriteRows(int descriptor, off_t offset, uint8_t* pixels, size_t rowBytes, size_t rows,
              TSourceRow sourceRow) {
    constexpr size_t kBatchRows = IOV_MAX;
    std::vector<iovec> batch;
    batch.reserve(std::min(rows, kBatchRows));
    for (size_t start = 0; start < rows; start += kBatchRows) {
        const size_t count = std::min(kBatchRows, rows - start);
        batch.clear();
        uint8_t* lowest = pixels + sourceRow(start) * rowBytes;
        uint8_t* highest = lowest;
        for (size_t i = start; i < start + count; ++i) {
            uint8_t* row = pixels + sourceRow(i) * rowBytes;
            batch.push_back({row, rowBytes});
            lowest = std::min(lowest, row);
            highest = std::max(highest, row);
        }
        size_t left = count * rowBytes;
        size_t done = 0;
        while (left > 0) {
            // A short write leaves the rest of the batch for another call.
            size_t skip = done;
            size_t first = 0;
            while (skip >= batch[first].iov_len) {
                skip -= batch[first].iov_len;
                ++first;
            }
            std::vector<iovec> rest(batch.begin() + ptrdiff_t(first), batch.end());
            rest.front().iov_base = static_cast<uint8_t*>(rest.front().iov_base) + skip;
            rest.front().iov_len -= skip;
            const ssize_t written = pwritev(descriptor, rest.data(), int(rest.size()), offset);
            if (written < 0 && errno == EINTR) {
                continue;
            }
            if (written < 0) {
                return errno;
            }
            if (written == 0) {
                return EIO;
            }
            offset += written;
            done += size_t(written);
            left -= size_t(written);
        }
        ReleasePages(lowest, highest + rowBytes);
    }
    return 0;
}

// Copies the pixels behind the pixel file's end at a page boundary (pixelOffset), rows that come
// bottom-up top row first, which headerBytes then tells; pixelBytes becomes what was written. Returns
// 0, or the system's reason (an errno value) when the file cannot take them.
int CopyPixelsIntoFile(int pixelDescriptor, const TGlobalHandle& pixels, size_t rows,
                       std::vector<uint8_t>& headerBytes, uint64_t& pixelOffset, uint64_t& pixelBytes) {
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    struct stat file {};
    if (fstat(pixelDescriptor, &file) != 0) {
        return errno;
    }
    pixelOffset = (uint64_t(file.st_size) + page - 1) / page * page;
    pixelBytes = pixels.Size();
    SpiBitmapInfoHeader info{};
    const size_t rowBytes = ReadInfoHeader(headerBytes, info) ? BottomUpRowBytes(info) : 0;
    if (rowBytes > 0 && info.height == int32_t(rows) && pixels.Size() / rowBytes >= rows) {
        // Top row first, as the receiver's picture holds them.
        info.height = -info.height;
        std::memcpy(headerBytes.data(), &info, sizeof info);
        pixelBytes = rowBytes * rows;
        return WriteRows(pixelDescriptor, off_t(pixelOffset), pixels.Data(), rowBytes, rows,
                         [rows](size_t i) { return rows - 1 - i; });
    }
    return pixelBytes == 0 ? 0
                           : WriteRows(pixelDescriptor, off_t(pixelOffset), pixels.Data(), pixelBytes, 1,
                                       [](size_t) { return size_t(0); });
}

}  // namespace

int ServeSpiHost(const std::string& folder, const std::string& fileName, int reportDescriptor,
                 int pixelDescriptor, TPixelFilePlace place) {
    TSpiload loader;
    loader.OnCall = [reportDescriptor](const std::string& pluginPath, TSpiCall call) {
        const spi_host::TCallRecord record{uint32_t(call)};
        SendRecord(reportDescriptor, spi_host::TRecordKind::Call, &record, sizeof record, pluginPath.data(),
                   pluginPath.size());
    };
    loader.LoadPlugins(folder);
    TGlobalHandle header;
    TGlobalHandle pixels;
    bool decoded = false;
    if (loader.SelectPlugin(fileName)) {
        try {
            decoded = loader.DecodeBlocks(header, pixels);
        } catch (const std::exception&) {
            decoded = false;
        }
    }
    if (!decoded) {
        const spi_host::TNoPictureRecord record{uint32_t(loader.Refusal())};
        const std::string chosen = loader.Chosen() != nullptr ? loader.Chosen()->path : std::string();
        return SendRecord(reportDescriptor, spi_host::TRecordKind::NoPicture, &record, sizeof record,
                          chosen.data(), chosen.size())
                   ? 0
                   : 1;
    }
    std::vector<uint8_t> headerBytes(
        header.Data(), header.Data() + std::min<size_t>(header.Size(), spi_host::kMaxPayload -
                                                                           sizeof(spi_host::TPictureRecord)));
    uint64_t pixelOffset = 0;
    uint64_t pixelBytes = pixels.Size();
    if (const std::optional<uint64_t> there = place(pixels.Data(), pixels.Size())) {
        pixelOffset = *there;
        // The pages are the window's from here on: freeing the block would punch them out of the
        // file under the window's picture.
        pixels.Release();
    } else if (const int error =
                   CopyPixelsIntoFile(pixelDescriptor, pixels, size_t(loader.Bitmap()->Height()), headerBytes,
                                      pixelOffset, pixelBytes)) {
        // Our own failure, not the plug-in's: the window names this program and the reason.
        const spi_host::THostFailureRecord record{uint32_t(error)};
        return SendRecord(reportDescriptor, spi_host::TRecordKind::HostFailure, &record, sizeof record,
                          nullptr, 0)
                   ? 0
                   : 1;
    }
    const spi_host::TPictureRecord record{loader.Bitmap()->Width(), loader.Bitmap()->Height(), pixelOffset,
                                          pixelBytes};
    // A record that cannot be sent has nobody to read it: the window closed its end of the pipe.
    return SendRecord(reportDescriptor, spi_host::TRecordKind::Picture, &record, sizeof record,
                      headerBytes.data(), headerBytes.size())
               ? 0
               : 1;
}

int ServeSpiKinds(const std::string& folder, int reportDescriptor) {
    for (const TPluginFilter& kind : PluginFilters(folder)) {
        const std::string payload = kind.Patterns + '\0' + kind.Description;
        if (!SendRecord(reportDescriptor, spi_host::TRecordKind::Kind, payload.data(), payload.size(),
                        nullptr, 0)) {
            return 1;
        }
    }
    return SendRecord(reportDescriptor, spi_host::TRecordKind::KindsEnd, nullptr, 0, nullptr, 0) ? 0 : 1;
}
