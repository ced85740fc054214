#pragma once

#include <ostream>
#include <string>
#include <utility>
#include <vector>

// A plain-text table: the first column left-aligned, the others right-aligned, widths from the content.
class TextTable {
public:
    explicit TextTable(std::vector<std::string> headers) : headers_(std::move(headers)) {}
    void AddRow(std::vector<std::string> cells) { rows_.push_back(std::move(cells)); }
    void Print(std::ostream& out) const;

private:
    std::vector<std::string> headers_;
    std::vector<std::vector<std::string>> rows_;
};

constexpr double kBytesPerMiB = 1024.0 * 1024.0;

// The value with a fixed number of decimals.
std::string Fixed(double value, int decimals);
// A byte count in mebibytes with two decimals.
std::string MiB(double bytes);
