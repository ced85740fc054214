/*
 * Tests the wildcard matcher and the folder search built on it. Patterns match whole names without
 * regard to case, with ? standing for one character and * for any run, empty included. FindFiles
 * returns the matching names in the order the folder lists them, and nothing for a missing folder
 * or an empty path.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "FileSearch.h"

namespace fs = std::filesystem;

TEST(FileSearch, WildcardsMatchWithoutRegardToCase) {
    struct Case {
        const char* pattern;
        const char* name;
        bool matches;
    };
    // * may match nothing, as ".spi" shows. A match must reach the end of the name, so text after
    // the extension fails.
    const Case cases[] = {
        {"*.SPI", "ifjpeg.spi", true},
        {"*.SPI", "IFGIF.SPI", true},
        {"*.SPI", "Mixed.Spi", true},
        {"*.SPI", ".spi", true},
        {"*.SPI", "ifjpeg.spi.bak", false},
        {"*.SPI", "ifjpeg.spx", false},
        {"*.SPI", "spi", false},
        {"*.SPI", "a.spis", false},
        {"?.bmp", "a.BMP", true},
        {"?.bmp", "ab.bmp", false},
        {"a*b*c", "aXbYbZc", true},
        {"a*b*c", "aXbYbZ", false},
        {"*", "", true},
        {"", "", true},
        {"", "x", false},
        {"**x", "abx", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MatchesWildcard(c.pattern, c.name), c.matches) << c.pattern << " " << c.name;
    }
}

TEST(FileSearch, ListsMatchingNamesInDirectoryOrder) {
    // The process id keeps parallel runs apart. remove_all clears what an earlier run left behind.
    const fs::path folder = fs::path(testing::TempDir()) / ("file_search_order_" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    for (const char* name : {"b.spi", "A.SPI", "c.Spi", "readme.txt", "d.spi.old", "e.spi", "f.dll"}) {
        std::ofstream(folder / name) << "x";
    }
    std::vector<std::string> expected;
    // The expected order comes from the same directory iteration, because that order need not be
    // sorted.
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name != "readme.txt" && name != "d.spi.old" && name != "f.dll") {
            expected.push_back(name);
        }
    }
    EXPECT_EQ(FindFiles(folder.string(), "*.SPI"), expected);
    EXPECT_EQ(expected.size(), 4u);
    fs::remove_all(folder);
}

TEST(FileSearch, MissingFolderGivesNothing) {
    EXPECT_TRUE(FindFiles("/nonexistent/folder/for/the/search", "*.SPI").empty());
    EXPECT_TRUE(FindFiles("", "*.SPI").empty());
}
