#include "UserStore.h"

#include <cstdlib>
#include <fstream>

namespace {

constexpr const char* kStoreFolder = "/Tessard";
constexpr const char* kStoreFile = "/UserStore.ini";

std::string Trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

}  // namespace

std::string UserStorePath() {
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    std::string folder;
    if (configHome != nullptr && *configHome != '\0') {
        folder = configHome;
    } else {
        const char* home = std::getenv("HOME");
        folder = std::string(home != nullptr ? home : "") + "/.config";
    }
    return folder + kStoreFolder + kStoreFile;
}

std::optional<std::string> ReadUserValue(const std::string& keyPath, const std::string& valueName) {
    std::ifstream file(UserStorePath());
    bool inSection = false;
    std::string line;
    while (std::getline(file, line)) {
        line = Trimmed(line);
        if (line.empty() || line.front() == ';') {
            continue;
        }
        if (line.front() == '[' && line.back() == ']') {
            inSection = line.substr(1, line.size() - 2) == keyPath;
            continue;
        }
        const auto equals = line.find('=');
        if (inSection && equals != std::string::npos && Trimmed(line.substr(0, equals)) == valueName) {
            return Trimmed(line.substr(equals + 1));
        }
    }
    return std::nullopt;
}
