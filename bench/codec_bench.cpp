// Decoding and encoding speed and decoding memory of our PNG codec against libpng, libspng and
// zlib's inflate alone, on a generated corpus. Usage:
//   codec_bench [--corpus DIR] [--decode-runs N] [--encode-runs N] [--image NAME]...
//               [--decoder NAME]... [--filter none|adaptive]... [--no-encode]
// The corpus files are written to DIR (default: ./corpus) on every run. The selections (--image,
// --decoder, --filter) serve profiling; without them everything is measured.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <iterator>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "BenchResults.h"
#include "Corpus.h"
#include "Harnesses.h"
#include "LibpngCodec.h"
#include "PeakMemory.h"
#include "Report.h"
#include "Timing.h"
#include "Varove.h"

namespace {

constexpr const char* kPeakMemoryMode = "--peak-memory";
constexpr const char* kHostilePeakMemoryMode = "--hostile-peak-memory";
constexpr double kBytesPerMiB = 1024.0 * 1024.0;
// Side of the small twin decoded before a memory measurement, so that the decoder's code and
// tables are already resident.
constexpr int kWarmUpSide = 16;

struct Options {
    std::filesystem::path CorpusDir = "corpus";
    RunSettings Runs;
    std::vector<std::string> Images;
    // Empty: every decoder.
    std::vector<std::string> Decoders;
    // Empty: both encoding filters.
    std::vector<std::string> Filters;
    bool Encode = true;
};

std::vector<uint8_t> ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& data) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

// An empty selection selects everything.
bool Selected(const std::vector<std::string>& selection, const std::string& name) {
    return selection.empty() || std::find(selection.begin(), selection.end(), name) != selection.end();
}

const CorpusSpec& FindSpec(const std::string& name) {
    for (const CorpusSpec& spec : CorpusSpecs())
        if (spec.Name == name) return spec;
    throw std::invalid_argument("unknown image: " + name);
}

// Child mode: decode the file once and print the peak resident bytes above the memory before it.
int MeasurePeakMemory(const std::string& decoder, const std::string& specName, const std::string& path) {
    ReturnLargeBlocksToSystem();
    auto harness = MakeDecodeHarness(decoder);
    CorpusSpec twin = FindSpec(specName);
    twin.Width = twin.Height = kWarmUpSide;
    const std::vector<uint8_t> warmUpFile =
        EncodeWithLibpng(RowsOf(MakeCorpusImage(twin)), LibpngFilter::Default);
    harness->Prepare(warmUpFile);
    if (!harness->Decode()) return 1;
    harness->Release();

    const std::vector<uint8_t> file = ReadFile(path);
    harness->Prepare(file);
    ReleaseFreeHeapPages();
    PeakMemoryWindow window;
    window.Start();
    if (!harness->Decode()) return 1;
    std::cout << window.PeakAboveStart() << '\n';
    return 0;
}

// Child mode: load a hostile file through our graphic object, as the program does, and print the peak
// resident bytes above the memory before it. Such files are expected to fail.
int MeasureHostilePeakMemory(const std::string& path) {
    ReturnLargeBlocksToSystem();
    ReleaseFreeHeapPages();
    PeakMemoryWindow window;
    window.Start();
    try {
        TVAROVE png;
        png.LoadFromFile(path);
    } catch (const std::exception&) {
        // The error is the expected outcome; only the memory on the way to it counts.
    }
    std::cout << window.PeakAboveStart() << '\n';
    return 0;
}

// The crash and slow inputs of the PNG reader: each must cost next to no memory, whatever size its
// header declares.
void PrintHostilePeakMemory(std::ostream& out) {
    const std::filesystem::path folder = TESSARD_PNG_CRASHERS_DIR;
    if (!std::filesystem::is_directory(folder)) return;
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    out << "\nPeak memory of hostile PNG files (tests/crashers/png_reader), loaded through TVAROVE:\n";
    for (const std::filesystem::path& file : files) {
        const std::optional<int64_t> peak = RunSelfForNumber({kHostilePeakMemoryMode, file.string()});
        out << "  " << file.filename().string() << " (" << std::filesystem::file_size(file)
            << " bytes): " << (peak ? std::to_string(double(*peak) / kBytesPerMiB) + " MiB" : "failed")
            << '\n';
    }
}

// Every selected decoder: a first, unmeasured decode checks it and warms the caches; then the timed
// rounds; then one decode in a fresh process for the peak memory.
void MeasureDecodes(ImageResult& image, const std::filesystem::path& path, const std::vector<uint8_t>& file,
                    const Options& options) {
    std::vector<std::unique_ptr<DecodeHarness>> harnesses;
    std::vector<TimedStep> steps;
    for (const std::string& decoder : DecoderNames()) {
        if (!Selected(options.Decoders, decoder)) continue;
        auto harness = MakeDecodeHarness(decoder);
        DecodeResult result;
        result.Decoder = harness->Name();
        harness->Prepare(file);
        result.Ok = harness->Decode();
        if (result.Ok) {
            result.OutputBytes = harness->OutputBytes();
            result.SameAsLibpng = harness->MatchesLibpng(file);
            harness->Release();
            DecodeHarness* measured = harness.get();
            steps.push_back({[measured] { measured->Decode(); }, [measured] { measured->Release(); }});
            harnesses.push_back(std::move(harness));
        }
        image.Decodes.push_back(result);
    }
    const std::vector<TimingMedians> times = MeasureInterleaved(options.Runs.DecodeRuns, steps);
    size_t next = 0;
    for (DecodeResult& result : image.Decodes) {
        if (!result.Ok) continue;
        result.Time = times[next++];
        result.PeakBytes = RunSelfForNumber({kPeakMemoryMode, result.Decoder, image.Name, path.string()});
        std::cerr << "  decode " << result.Decoder << ": " << result.Time.CpuMs << " ms\n";
    }
}

// Every encoder with every filter: a first, unmeasured encode warms the caches and has its file
// checked; then the timed rounds.
void MeasureEncodes(const RawImage& raw, ImageResult& image, const Options& options) {
    const std::vector<std::unique_ptr<EncodeHarness>> harnesses = MakeEncodeHarnesses();
    std::vector<TimedStep> steps;
    for (const auto& harness : harnesses) {
        harness->Prepare(raw);
        for (EncodeFilter filter : kEncodeFilters) {
            if (!Selected(options.Filters, FilterName(filter))) continue;
            EncodeResult result;
            result.Encoder = harness->Name();
            result.Filter = filter;
            result.FileBytes = harness->Encode(filter);
            result.DecodesToPicture = harness->OutputMatches(raw);
            harness->Release();
            image.Encodes.push_back(result);
            EncodeHarness* measured = harness.get();
            steps.push_back(
                {[measured, filter] { measured->Encode(filter); }, [measured] { measured->Release(); }});
        }
    }
    const std::vector<TimingMedians> times = MeasureInterleaved(options.Runs.EncodeRuns, steps);
    for (size_t i = 0; i < times.size(); ++i) {
        EncodeResult& result = image.Encodes[i];
        result.Time = times[i];
        std::cerr << "  encode " << result.Encoder << ' ' << FilterName(result.Filter) << ": "
                  << result.Time.CpuMs << " ms\n";
    }
}

ImageResult MeasureImage(const CorpusSpec& spec, const Options& options) {
    const RawImage raw = MakeCorpusImage(spec);
    const std::vector<uint8_t> file = EncodeWithLibpng(RowsOf(raw), LibpngFilter::Default);
    const std::filesystem::path path = options.CorpusDir / (spec.Name + ".png");
    WriteFile(path, file);

    ImageResult image;
    image.Name = spec.Name;
    image.Description = raw.Description;
    image.Width = raw.Width;
    image.Height = raw.Height;
    image.PixelBytes = raw.PixelDataBytes();
    image.FileBytes = file.size();
    std::cerr << spec.Name << ":\n";
    MeasureDecodes(image, path, file, options);
    if (options.Encode) MeasureEncodes(raw, image, options);
    return image;
}

EncodeFilter ParseFilter(const std::string& name) {
    for (EncodeFilter filter : kEncodeFilters)
        if (name == FilterName(filter)) return filter;
    throw std::invalid_argument("unknown filter: " + name);
}

int PositiveNumber(const std::string& text) {
    const int value = std::stoi(text);
    if (value <= 0) throw std::invalid_argument("expected a positive number: " + text);
    return value;
}

Options ParseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--no-encode") {
            options.Encode = false;
            continue;
        }
        if (i + 1 >= argc) throw std::invalid_argument("missing value after " + arg);
        const std::string value = argv[++i];
        if (arg == "--corpus")
            options.CorpusDir = value;
        else if (arg == "--decode-runs")
            options.Runs.DecodeRuns = PositiveNumber(value);
        else if (arg == "--encode-runs")
            options.Runs.EncodeRuns = PositiveNumber(value);
        else if (arg == "--image")
            options.Images.push_back(FindSpec(value).Name);
        else if (arg == "--filter")
            options.Filters.push_back(FilterName(ParseFilter(value)));
        else if (arg == "--decoder")
            options.Decoders.push_back(MakeDecodeHarness(value)->Name());
        else
            throw std::invalid_argument("unknown option: " + arg);
    }
    return options;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        if (argc == 5 && std::string(argv[1]) == kPeakMemoryMode)
            return MeasurePeakMemory(argv[2], argv[3], argv[4]);
        if (argc == 3 && std::string(argv[1]) == kHostilePeakMemoryMode)
            return MeasureHostilePeakMemory(argv[2]);
        const Options options = ParseOptions(argc, argv);
        std::filesystem::create_directories(options.CorpusDir);
        std::vector<ImageResult> images;
        for (const CorpusSpec& spec : CorpusSpecs())
            if (Selected(options.Images, spec.Name)) images.push_back(MeasureImage(spec, options));
        PrintReport(std::cout, images, options.Runs);
        PrintHostilePeakMemory(std::cout);
        return 0;
    } catch (const std::exception& error) {
        std::cerr << "codec_bench: " << error.what() << '\n';
        return 2;
    }
}
