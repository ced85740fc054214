#include "PluginFilters.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "FileSearch.h"
#include "SpiPlugin.h"

namespace {

constexpr const char* kPluginPattern = "*.SPI";
// The entries after the version and the name come in pairs: patterns, then description.
constexpr int32_t kFirstFilterEntry = 2;
// A plug-in that keeps naming kinds is not asked without end.
constexpr int kMaxFiltersPerPlugin = 64;
constexpr size_t kInfoBufferBytes = 1024;

std::string PluginInfo(const TSpi_plugin& plugin, int32_t infoNo) {
    std::array<char, kInfoBufferBytes> buffer{};
    const int32_t length = plugin.getPluginInfo(infoNo, buffer.data(), int32_t(buffer.size()));
    if (length <= 0) {
        return {};
    }
    // The text ends at its zero byte, at the length given, or at the buffer's end, whichever is first.
    const size_t limit = std::min(size_t(length), buffer.size());
    return std::string(buffer.data(), strnlen(buffer.data(), limit));
}

bool Usable(const std::string& text) {
    return !text.empty() && text.find_first_of("|\r\n") == std::string::npos;
}

}  // namespace

std::vector<TPluginFilter> PluginFilters(const std::string& folder) {
    std::vector<TPluginFilter> filters;
    if (folder.empty()) {
        return filters;
    }
    for (const std::string& name : FindFiles(folder, kPluginPattern)) {
        const std::unique_ptr<TSpi_plugin> plugin = TSpi_plugin::Load(folder + "/" + name);
        if (!plugin || plugin->getPluginInfo == nullptr) {
            continue;
        }
        for (int i = 0; i < kMaxFiltersPerPlugin; ++i) {
            const int32_t entry = kFirstFilterEntry + 2 * i;
            TPluginFilter filter{PluginInfo(*plugin, entry), PluginInfo(*plugin, entry + 1)};
            if (filter.Patterns.empty()) {
                break;
            }
            if (filter.Description.empty()) {
                filter.Description = filter.Patterns;
            }
            const bool known = std::any_of(filters.begin(), filters.end(), [&](const TPluginFilter& other) {
                return other.Patterns == filter.Patterns;
            });
            if (!known && Usable(filter.Patterns) && Usable(filter.Description)) {
                filters.push_back(std::move(filter));
            }
        }
    }
    return filters;
}
