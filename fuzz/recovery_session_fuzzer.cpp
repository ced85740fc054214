// Feeds arbitrary bytes to the reader of recovery session files, as a damaged or planted file in the
// recovery folder: it either gives a copy whose values are in range or refuses the file with a reason.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "RecoveryStore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        const TRecoveryCopy copy = ParseRecoverySession("/recovery/1-2.session", text);
        const TRecoverySession& session = copy.Session;
        if (!IsValidSheetGrid(session.Grid) || session.SelWd < 0 || session.SelHt < 0 ||
            !std::isfinite(session.ZoomExp) || copy.PicturePath.find("/recovery/1-2-") != 0) {
            std::abort();
        }
    } catch (const ERecoveryCopyError& error) {
        if (error.Message().Text().empty()) {
            std::abort();
        }
    }
    return 0;
}
