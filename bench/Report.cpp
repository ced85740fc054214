/*
 * Prints the benchmark report from the per-image results: a corpus table, decode timings, decode
 * peak memory, encode timings, the missed targets and one machine-readable ratio line per
 * comparison. Every ratio divides our CPU median by the peer's, so values below 1 mean we are
 * faster. The target checks compare those ratios with per-peer limits, and compare our decode peak
 * with the output size plus a fixed allowance.
 */
#include "Report.h"

#include <iomanip>
#include <optional>
#include <string>

#include "Harnesses.h"
#include "TextTable.h"

namespace {

// Throughput uses decimal megabytes, while the sizes in the tables use the mebibytes of MiB.
constexpr double kBytesPerMB = 1e6;
constexpr double kMsPerSecond = 1e3;
// Our decode time at most these times a peer's.
constexpr double kLibpngLimitFactor = 0.5;
constexpr double kSpngLimitFactor = 0.5;
constexpr double kZlibInflateLimitFactor = 0.6;
constexpr double kIsalInflateLimitFactor = 1.5;
// Fixed slack above the decoded output, in bytes, allowed for our decode's peak memory.
constexpr double kDecodeMemoryAllowanceBytes = 2 * kBytesPerMiB;
constexpr const char* kLibpng = "libpng";
constexpr const char* kSpng = "libspng";

// Any peer name other than libpng, libspng and the zlib inflater gets the 1.5 factor. Example:
// libpng at 10 ms allows us 5 ms.
double DecodeLimitFactor(const std::string& peer) {
    if (peer == kLibpng) return kLibpngLimitFactor;
    if (peer == kSpng) return kSpngLimitFactor;
    if (peer == kZlibInflateName) return kZlibInflateLimitFactor;
    return kIsalInflateLimitFactor;
}

std::string Throughput(size_t bytes, double ms) {
    // Example: 8,000,000 bytes in 40 ms of CPU give 8 / 0.04 = 200.0 MB/s; a time of zero gives
    // "-" instead of a division by zero.
    return ms > 0 ? Fixed(bytes / kBytesPerMB / (ms / kMsPerSecond), 1) : "-";
}

std::string Ratio(double ours, double peer) { return peer > 0 ? Fixed(ours / peer, 3) : "-"; }

// Empty when the check was not made.
std::string YesNo(const std::optional<bool>& check) { return check ? (*check ? "yes" : "NO") : ""; }

std::string EncodeOperation(EncodeFilter filter) { return std::string("encode-") + FilterName(filter); }

void PrintCorpus(std::ostream& out, const std::vector<ImageResult>& images) {
    out << "Corpus (generated, encoded by libpng at its defaults)\n";
    TextTable table({"image", "picture", "size", "pixel data MiB", "file MiB"});
    for (const ImageResult& image : images)
        table.AddRow({image.Name, image.Description,
                      std::to_string(image.Width) + "x" + std::to_string(image.Height),
                      MiB(double(image.PixelBytes)), MiB(double(image.FileBytes))});
    table.Print(out);
}

void PrintDecoding(std::ostream& out, const std::vector<ImageResult>& images, const RunSettings& settings) {
    out << "\nDecoding (medians of " << settings.DecodeRuns << " runs; MB/s of pixel data per CPU second)\n";
    TextTable table(
        {"image", "decoder", "CPU ms", "wall ms", "MB/s", "ours / this", "same pixels as libpng"});
    for (const ImageResult& image : images) {
        const DecodeResult* ours = image.FindDecode(kOursName);
        for (const DecodeResult& result : image.Decodes) {
            if (!result.Ok) {
                // A failed decode gets three cells, and the table prints the remaining columns
                // blank.
                table.AddRow({image.Name, result.Decoder, "failed"});
                continue;
            }
            // The ratio needs our decode of the same image to have succeeded, otherwise it shows
            // "-"; on our own row it is 1.000.
            const std::string ratio = ours && ours->Ok ? Ratio(ours->Time.CpuMs, result.Time.CpuMs) : "-";
            table.AddRow({image.Name, result.Decoder, Fixed(result.Time.CpuMs, 2),
                          Fixed(result.Time.WallMs, 2), Throughput(image.PixelBytes, result.Time.CpuMs),
                          ratio, YesNo(result.SameAsLibpng)});
        }
    }
    table.Print(out);
}

void PrintMemory(std::ostream& out, const std::vector<ImageResult>& images) {
    out << "\nDecoding peak memory (one decode in a fresh process, resident memory above the file in "
           "memory)\n";
    TextTable table({"image", "decoder", "output MiB", "peak MiB", "peak - output MiB"});
    for (const ImageResult& image : images) {
        for (const DecodeResult& result : image.Decodes) {
            if (!result.Ok) continue;
            // PeakBytes is optional; when it is absent, both peak columns show "-".
            const std::string peak = result.PeakBytes ? MiB(double(*result.PeakBytes)) : "-";
            const std::string extra =
                result.PeakBytes ? MiB(double(*result.PeakBytes) - double(result.OutputBytes)) : "-";
            table.AddRow({image.Name, result.Decoder, MiB(double(result.OutputBytes)), peak, extra});
        }
    }
    table.Print(out);
}

void PrintEncoding(std::ostream& out, const std::vector<ImageResult>& images, const RunSettings& settings) {
    out << "\nEncoding (medians of " << settings.EncodeRuns << " runs, default compression level)\n";
    TextTable table({"image", "encoder", "filter", "CPU ms", "wall ms", "MB/s", "file MiB", "ours / this",
                     "libpng reads it back"});
    for (const ImageResult& image : images) {
        for (const EncodeResult& result : image.Encodes) {
            // Ours is looked up with the same filter, so each row compares like with like; on our
            // own rows the ratio is 1.000.
            const EncodeResult* ours = image.FindEncode(kOursName, result.Filter);
            table.AddRow({image.Name, result.Encoder, FilterName(result.Filter), Fixed(result.Time.CpuMs, 1),
                          Fixed(result.Time.WallMs, 1), Throughput(image.PixelBytes, result.Time.CpuMs),
                          MiB(double(result.FileBytes)),
                          ours ? Ratio(ours->Time.CpuMs, result.Time.CpuMs) : "-",
                          YesNo(result.DecodesToPicture)});
        }
    }
    table.Print(out);
}

// One line per missed target; "all met" when none is missed.
void PrintTargets(std::ostream& out, const std::vector<ImageResult>& images) {
    out << "\nTargets missed\n";
    int missed = 0;
    // Each miss both prints a line and counts it, so the closing "none" appears only if no check
    // fired.
    const auto miss = [&](const std::string& text) {
        out << "  " << text << '\n';
        ++missed;
    };
    for (const ImageResult& image : images) {
        const DecodeResult* ours = image.FindDecode(kOursName);
        // Without a successful decode of ours there is nothing to compare, and the encode checks
        // for this image are skipped too.
        if (!ours || !ours->Ok) {
            miss(image.Name + ": our decoder did not run");
            continue;
        }
        for (const DecodeResult& peer : image.Decodes) {
            if (peer.Decoder == kOursName || !peer.Ok) continue;
            const double limit = DecodeLimitFactor(peer.Decoder);
            // Example: libspng at 8 ms gives a limit of 0.5 × 8 = 4 ms, so our 4.4 ms is a miss
            // printed as 0.550 > 0.50.
            if (ours->Time.CpuMs > limit * peer.Time.CpuMs)
                miss(image.Name + " decode vs " + peer.Decoder + ": " +
                     Ratio(ours->Time.CpuMs, peer.Time.CpuMs) + " > " + Fixed(limit, 2));
        }
        // Compared with false so that a check that was not made (no value) does not count as a
        // miss.
        if (ours->SameAsLibpng == false) miss(image.Name + " decode: the pixels differ from libpng's");
        // Example: a 48 MiB output allows a peak of up to 50 MiB, so a peak of 50.5 MiB is a miss.
        if (ours->PeakBytes &&
            double(*ours->PeakBytes) > double(ours->OutputBytes) + kDecodeMemoryAllowanceBytes)
            miss(image.Name + " decode memory: peak " + MiB(double(*ours->PeakBytes)) + " MiB > bitmap " +
                 MiB(double(ours->OutputBytes)) + " MiB + 2 MiB");
        for (EncodeFilter filter : kEncodeFilters) {
            const EncodeResult* mine = image.FindEncode(kOursName, filter);
            const EncodeResult* peer = image.FindEncode(kLibpng, filter);
            if (mine && mine->DecodesToPicture == false)
                miss(image.Name + " " + EncodeOperation(filter) + ": libpng does not read the picture back");
            // For encoding, the limit is libpng's own CPU time with the same filter, a factor of
            // 1.
            if (mine && peer && mine->Time.CpuMs > peer->Time.CpuMs)
                miss(image.Name + " " + EncodeOperation(filter) +
                     " vs libpng: " + Ratio(mine->Time.CpuMs, peer->Time.CpuMs) + " > 1.00");
        }
    }
    if (missed == 0) out << "  none\n";
}

void PrintRatioLines(std::ostream& out, const std::vector<ImageResult>& images) {
    out << '\n';
    for (const ImageResult& image : images) {
        const DecodeResult* ours = image.FindDecode(kOursName);
        // Ratio lines come only for peers that decoded successfully, and only when ours did too.
        if (ours && ours->Ok)
            for (const DecodeResult& peer : image.Decodes)
                if (peer.Decoder != kOursName && peer.Ok)
                    out << "ratio " << image.Name << " decode " << peer.Decoder << ' '
                        << Ratio(ours->Time.CpuMs, peer.Time.CpuMs) << '\n';
        for (EncodeFilter filter : kEncodeFilters) {
            const EncodeResult* mine = image.FindEncode(kOursName, filter);
            const EncodeResult* peer = image.FindEncode(kLibpng, filter);
            // Encode lines need both our result and libpng's for the filter; if either is missing,
            // the line is dropped without notice.
            if (mine && peer)
                out << "ratio " << image.Name << ' ' << EncodeOperation(filter) << " libpng "
                    << Ratio(mine->Time.CpuMs, peer->Time.CpuMs) << '\n';
        }
    }
}

}  // namespace

void PrintReport(std::ostream& out, const std::vector<ImageResult>& images, const RunSettings& settings) {
    out << "Every ratio is ours / peer on the medians of the measuring thread's CPU time.\n\n";
    PrintCorpus(out, images);
    PrintDecoding(out, images, settings);
    PrintMemory(out, images);
    PrintEncoding(out, images, settings);
    PrintTargets(out, images);
    PrintRatioLines(out, images);
}
