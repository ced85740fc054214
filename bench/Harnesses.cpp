/*
 * Maps decoder names to new harness objects and builds the fixed list of encode harnesses;
 * DecoderNames sets the table order, and MakeDecodeHarness accepts exactly those names.
 */
#include "Harnesses.h"

#include <stdexcept>

#include "InflateLimit.h"
#include "PeerHarnesses.h"
#include "TessardHarnesses.h"

const std::vector<std::string>& DecoderNames() {
    // The ISA-L entry exists only in builds with TESSARD_HAVE_ISAL, matching the guarded branch
    // below, so every listed name resolves to a harness.
    static const std::vector<std::string> names = {kOursName, "libpng", "libspng", kZlibInflateName,
#ifdef TESSARD_HAVE_ISAL
                                                   kIsalInflateName
#endif
    };
    return names;
}

std::unique_ptr<DecodeHarness> MakeDecodeHarness(const std::string& name) {
    if (name == kOursName) return std::make_unique<TessardDecodeHarness>();
    if (name == "libpng") return std::make_unique<LibpngDecodeHarness>();
    if (name == "libspng") return std::make_unique<SpngDecodeHarness>();
    if (name == kZlibInflateName) return std::make_unique<InflateHarness>(kZlibInflateName, InflateAlone);
#ifdef TESSARD_HAVE_ISAL
    if (name == kIsalInflateName) return std::make_unique<InflateHarness>(kIsalInflateName, IsalInflateAlone);
#endif
    // Any other name throws, including the ISA-L one in a build without it.
    throw std::invalid_argument("unknown decoder: " + name);
}

std::vector<std::unique_ptr<EncodeHarness>> MakeEncodeHarnesses() {
    std::vector<std::unique_ptr<EncodeHarness>> harnesses;
    harnesses.push_back(std::make_unique<TessardEncodeHarness>());
    harnesses.push_back(std::make_unique<LibpngEncodeHarness>());
    return harnesses;
}
