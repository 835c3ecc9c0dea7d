// Runs a data table through a sequence of cell writes and additions read from the input,
// against a plain map of what each cell must hold. Labels come from a small alphabet
// without ":", so no two cells share a key. Each step is one byte (the operation, the row
// and the column), then for a write a length byte and that many value bytes, for an
// addition a 32-bit number. After every step the cell reads what was written or the sum
// held to the 32-bit range; at the end the labels are exactly those used.
#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "core/VxStringList.h"
#include "farm/VxDataTable.h"
#include "fuzz/FuzzCheck.h"

namespace {

using fuzzcheck::check;

const char* const kLabels[8] = {"", "a", "b", "ab", "ba", "a b", "x-1", "zz"};

// A cell's number as the table reads it: leading white space and a sign, then digits,
// held to the 32-bit range.
long long numberOf(const std::string& text) {
    errno = 0;
    long long v = std::strtoll(text.c_str(), nullptr, 10);
    if (v > INT_MAX) v = INT_MAX;
    if (v < INT_MIN) v = INT_MIN;
    return v;
}

std::set<std::string> labelsOf(const VxStringList& list) {
    std::set<std::string> out;
    for (int i = 0; i < list.length(); ++i)
        out.insert(std::string(list.get(i)->value(), static_cast<size_t>(list.get(i)->length())));
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096) return 0;
    VxDataTable table;
    std::map<std::pair<std::string, std::string>, std::string> cells;
    std::set<std::string> rows, cols;
    size_t at = 0;
    while (at < size) {
        const uint8_t op = data[at++];
        const std::string row = kLabels[(op >> 1) & 7];
        const std::string col = kLabels[(op >> 4) & 7];
        const VxString vrow(row.c_str()), vcol(col.c_str());
        std::string& cell = cells[{row, col}];
        if ((op & 1) == 0) {
            const size_t n = at < size ? data[at++] % 8 : 0;
            const size_t take = n < size - at ? n : size - at;
            cell.assign(reinterpret_cast<const char*>(data + at), take);
            at += take;
            table.data(vrow, vcol, VxString(cell.data(), static_cast<int>(cell.size())));
        } else {
            uint32_t bits = 0;
            for (int i = 0; i < 4; ++i)
                bits = (bits << 8) | (at < size ? data[at++] : 0);
            const long long n = static_cast<int32_t>(bits);
            long long sum = numberOf(cell) + n;
            if (sum > INT_MAX) sum = INT_MAX;
            if (sum < INT_MIN) sum = INT_MIN;
            cell = std::to_string(sum);
            table.add(vrow, vcol, static_cast<int>(n));
        }
        rows.insert(row);
        cols.insert(col);
        const VxString& got = table.data(vrow, vcol);
        check(fuzzcheck::sameBytes(got, cell.data(), static_cast<int>(cell.size())));
    }
    VxStringList rowList, colList;
    table.rowlabels(rowList);
    table.collabels(colList);
    check(labelsOf(rowList) == rows && static_cast<size_t>(rowList.length()) == rows.size());
    check(labelsOf(colList) == cols && static_cast<size_t>(colList.length()) == cols.size());
    for (const auto& kv : cells) {
        const VxString& got = table.data(VxString(kv.first.first.c_str()), VxString(kv.first.second.c_str()));
        check(fuzzcheck::sameBytes(got, kv.second.data(), static_cast<int>(kv.second.size())));
    }
    return 0;
}
