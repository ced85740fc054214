/*
 * Prints a text table in two passes: column widths from the headers and all rows, then each row
 * padded to those widths, with a dashed rule under the header.
 */
#include "TextTable.h"

#include <algorithm>
#include <iomanip>
#include <sstream>

namespace {
constexpr const char* kColumnGap = "  ";
}  // namespace

void TextTable::Print(std::ostream& out) const {
    std::vector<size_t> widths(headers_.size(), 0);
    const auto widen = [&](const std::vector<std::string>& cells) {
        // Counts only as many columns as there are headers; extra cells in a row are ignored, and
        // missing ones print blank.
        for (size_t i = 0; i < cells.size() && i < widths.size(); ++i)
            widths[i] = std::max(widths[i], cells[i].size());
    };
    widen(headers_);
    for (const auto& row : rows_) widen(row);
    const auto printRow = [&](const std::vector<std::string>& cells) {
        for (size_t i = 0; i < widths.size(); ++i) {
            const std::string& cell = i < cells.size() ? cells[i] : std::string();
            if (i > 0) out << kColumnGap;
            out << (i == 0 ? std::left : std::right) << std::setw(int(widths[i])) << cell;
        }
        // Puts the stream back to right alignment, since each row's first cell switches it to
        // left.
        out << std::right << '\n';
    };
    printRow(headers_);
    size_t total = 0;
    for (size_t width : widths) total += width;
    // Example: widths 5, 3 and 4 give 12 + 2 × 2 = 16 dashes.
    out << std::string(total + (widths.size() - 1) * std::string(kColumnGap).size(), '-') << '\n';
    for (const auto& row : rows_) printRow(row);
}

std::string Fixed(double value, int decimals) {
    std::ostringstream text;
    text << std::fixed << std::setprecision(decimals) << value;
    return text.str();
}

std::string MiB(double bytes) { return Fixed(bytes / kBytesPerMiB, 2); }
