// Opening a JPEG through the plug-in host program as the window does (the host's server starts a
// decode, which loads the plug-ins, lets ifjpeg.spi decode and hands the pixels over in shared memory;
// the transfer into the picture) against libjpeg decoding the same file alone, with the peak memory of
// each. The host's CPU time is counted with this process's: each round opens a batch of pictures
// through a server started for it and ended after it, so its start is counted once a batch, as the
// window starts it once for the pictures it opens. The host's peak memory is shown beside this
// process's.
#include <sys/resource.h>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>
// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>

#include "Bitmap.h"
#include "PeakMemory.h"
#include "SpiHostDecode.h"
#include "SpiHostLaunch.h"
#include "TextTable.h"
#include "Timing.h"

namespace {

constexpr int kSides[] = {1024, 4096};
// A decode of the small picture takes a few milliseconds, so single rounds swing with the machine.
constexpr int kRounds = 21;
constexpr int kBatch = 8;
constexpr int kQuality = 90;
constexpr int kBytesPerPixel = 3;
constexpr double kBytesPerKiB = 1024;

struct TCloseFile {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using TFilePtr = std::unique_ptr<std::FILE, TCloseFile>;

// A photo-like picture: smooth gradients with fine detail, so that the file is neither trivial nor noise.
void WriteJpeg(const std::string& path, int side) {
    TFilePtr file(std::fopen(path.c_str(), "wb"));
    jpeg_compress_struct codec{};
    jpeg_error_mgr error{};
    codec.err = jpeg_std_error(&error);
    jpeg_create_compress(&codec);
    jpeg_stdio_dest(&codec, file.get());
    codec.image_width = JDIMENSION(side);
    codec.image_height = JDIMENSION(side);
    codec.input_components = kBytesPerPixel;
    codec.in_color_space = JCS_RGB;
    jpeg_set_defaults(&codec);
    jpeg_set_quality(&codec, kQuality, TRUE);
    jpeg_start_compress(&codec, TRUE);
    std::vector<uint8_t> row(size_t(side) * kBytesPerPixel);
    while (codec.next_scanline < codec.image_height) {
        const int y = int(codec.next_scanline);
        for (int x = 0; x < side; ++x) {
            row[size_t(x) * 3] = uint8_t(x * 255 / side);
            row[size_t(x) * 3 + 1] = uint8_t(y * 255 / side);
            row[size_t(x) * 3 + 2] = uint8_t((x ^ y) & 0x3F) + uint8_t((x + y) * 96 / side);
        }
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&codec, rows, 1);
    }
    jpeg_finish_compress(&codec);
    jpeg_destroy_compress(&codec);
}

std::vector<uint8_t> DecodeWithLibjpeg(const std::string& path) {
    TFilePtr file(std::fopen(path.c_str(), "rb"));
    jpeg_decompress_struct codec{};
    jpeg_error_mgr error{};
    codec.err = jpeg_std_error(&error);
    jpeg_create_decompress(&codec);
    jpeg_stdio_src(&codec, file.get());
    jpeg_read_header(&codec, TRUE);
    codec.out_color_space = JCS_EXT_BGR;
    jpeg_start_decompress(&codec);
    const size_t rowBytes = size_t(codec.output_width) * kBytesPerPixel;
    std::vector<uint8_t> pixels(rowBytes * codec.output_height);
    while (codec.output_scanline < codec.output_height) {
        JSAMPROW rows[] = {pixels.data() + rowBytes * codec.output_scanline};
        jpeg_read_scanlines(&codec, rows, 1);
    }
    jpeg_finish_decompress(&codec);
    jpeg_destroy_decompress(&codec);
    return pixels;
}

// As the main window opens a picture: one host per decode, the picture moved out of it.
TBitmap OpenThroughHost(const std::string& path) {
    TSpiHostDecode decode(TESSARD_BENCH_SPI_HOST, TESSARD_BENCH_SPI_DIR, path, SpiHostAnswerTime());
    decode.Wait(SpiHostAnswerTime());
    if (decode.Outcome() != TSpiHostOutcome::Decoded) {
        throw std::runtime_error("the plug-in host did not open " + path);
    }
    return std::move(decode.Bitmap());
}

// The largest peak resident memory of any host process so far (the kernel keeps no other).
double HostPeakMiB() {
    rusage children{};
    getrusage(RUSAGE_CHILDREN, &children);
    return double(children.ru_maxrss) * kBytesPerKiB / kBytesPerMiB;
}

double PeakMiB(const std::function<void()>& step) { return double(PeakBytesOf(step)) / kBytesPerMiB; }

}  // namespace

int main() {
    ReturnLargeBlocksToSystem();
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "tessard_plugin_bench";
    std::filesystem::create_directories(folder);
    TextTable table({"picture", "libjpeg ms", "host ms", "libjpeg peak MiB", "window peak MiB",
                     "host peak MiB", "picture MiB"});
    std::vector<std::string> ratios;
    for (const int side : kSides) {
        const std::string name = "JPEG-" + std::to_string(side);
        const std::string path = (folder / (name + ".jpg")).string();
        WriteJpeg(path, side);
        std::cerr << "  " << name << "\n";
        const std::vector<TimingMedians> times =
            MeasureInterleaved(kRounds, {{[&] {
                                              for (int i = 0; i < kBatch; ++i) {
                                                  DecodeWithLibjpeg(path);
                                              }
                                          },
                                          [] {}},
                                         {[&] {
                                              for (int i = 0; i < kBatch; ++i) {
                                                  OpenThroughHost(path);
                                              }
                                              EndSpiHostServers();
                                          },
                                          [] {}}});
        const double libjpegPeak = PeakMiB([&] { DecodeWithLibjpeg(path); });
        const double windowPeak = PeakMiB([&] { OpenThroughHost(path); });
        EndSpiHostServers();
        // The sides grow, so the largest host so far is this side's.
        const double hostPeak = HostPeakMiB();
        const double pictureMiB = double(side) * side * kBytesPerPixel / kBytesPerMiB;
        table.AddRow({name, Fixed(times[0].CpuMs / kBatch, 1), Fixed(times[1].CpuMs / kBatch, 1),
                      Fixed(libjpegPeak, 1), Fixed(windowPeak, 1), Fixed(hostPeak, 1), Fixed(pictureMiB, 1)});
        ratios.push_back("ratio " + name + " plugin-open libjpeg " +
                         Fixed(times[1].CpuMs / times[0].CpuMs, 3));
        std::filesystem::remove(path);
    }
    std::cout << "Plug-in host: opening a JPEG through ifjpeg.spi in tessard-spi-host against libjpeg alone"
              << " (medians of " << kRounds << " rounds of " << kBatch
              << ", CPU ms a picture with the host's; peak resident memory above the start,"
              << " the host's whole, the pixels it hands over counted in the window's)\n";
    table.Print(std::cout);
    std::cout << '\n';
    for (const std::string& ratio : ratios) {
        std::cout << ratio << '\n';
    }
    return 0;
}
