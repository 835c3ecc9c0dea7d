// History text comes from a log tree everyone may write to, and history lists from peers.
// The first byte chooses: reading the rest as a history file for one of the three
// queries, composing a line from the rest's pieces and reading it back, or decoding a
// history list in either record form. Nothing may fault or read past the input; a
// composed line always reads back as exactly the one entry it was written for.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/VxString.h"
#include "core/VxTimeTesting.h"
#include "job/VxHistory.h"
#include "job/VxHistoryTesting.h"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

VxString vx(const std::string& s) { return VxString(s.data(), static_cast<int>(s.size())); }

bool same(const VxString& a, const std::string& b) {
    return static_cast<size_t>(a.length()) == b.size() && std::memcmp(a.value(), b.data(), b.size()) == 0;
}

std::string packed(VxHistoryList& list) {
    list.pack();
    return std::string(list.packContents(), static_cast<size_t>(list.packSize()));
}

// Lines of the text that hold at least one byte.
size_t lines(const char* p, size_t n) {
    size_t count = 0;
    size_t length = 0;
    for (size_t i = 0; i < n; ++i) {
        if (p[i] != '\n') {
            ++length;
            continue;
        }
        if (length > 0) ++count;
        length = 0;
    }
    return count + (length > 0 ? 1 : 0);
}

void readText(int which, const char* p, size_t n) {
    // The subjob id and the work name come from the text's first line, so that they
    // sometimes match the lines that follow.
    const char* lf = n > 0 ? static_cast<const char*>(std::memchr(p, '\n', n)) : nullptr;
    const VxString work = lf != nullptr ? VxString(p, static_cast<int>(lf - p)) : VxString();
    VxHistoryList list;
    _vx_history_read(p, n, which, work.integervalue(), work, list);
    const size_t count = lines(p, n);
    check(which == 0 ? static_cast<size_t>(list.length()) == count
                     : static_cast<size_t>(list.length()) <= count);
    for (int i = 0; i < list.length(); ++i) {
        const VxHistory* h = list.get(i);
        check(!h->comment().haschar('\n') && !h->workid().haschar('\n'));
        if (which == 2) check(h->workid() == work && h->subid() == -1);
    }
    std::string bytes = packed(list);
    VxHistoryList back;
    check(back.unpack(&bytes[0], static_cast<int>(bytes.size())) == 0);
    check(packed(back) == bytes);
}

void compose(const char* p, size_t n) {
    // Pieces separated by 0x01: work name, text, detail.
    std::string pieces[3];
    int at = 0;
    for (size_t i = 0; i < n; ++i) {
        if (p[i] == '\x01' && at < 2)
            ++at;
        else
            pieces[at] += p[i];
    }
    static const int64_t now = 1796738587;
    _vx_time_fix_now(&now);
    const int jobid = static_cast<int>(n) - 100;
    const VxString lines[3] = {
        VxHistory::data(jobid, vx(pieces[1]), vx(pieces[2])),
        VxHistory::data(jobid, static_cast<int>(n % 7), vx(pieces[1]), vx(pieces[2])),
        VxHistory::data(jobid, vx(pieces[0]), vx(pieces[1]), vx(pieces[2])),
    };
    _vx_time_fix_now(nullptr);
    std::string comment = pieces[1] + " (" + pieces[2] + ")";
    for (char& c : comment)
        if (c == '\n') c = ' ';
    std::string work = pieces[0];
    for (char& c : work)
        if (c == '\n' || c == '\t') c = ' ';
    for (int kind = 0; kind < 3; ++kind) {
        const VxString& line = lines[kind];
        check(line.length() > 0 && line.get(line.length() - 1) == '\n');
        check(std::memchr(line.value(), '\n', static_cast<size_t>(line.length() - 1)) == nullptr);
        VxHistoryList list;
        _vx_history_read(line.value(), static_cast<size_t>(line.length()), 0, -1, VxString(), list);
        check(list.length() == 1);
        const VxHistory* h = list.get(0);
        check(h->jobid() == jobid && h->stamp().value() == 850035787 && same(h->comment(), comment));
        check(h->subid() == (kind == 1 ? static_cast<int>(n % 7) : -1));
        check(same(h->workid(), kind == 2 ? work : std::string()));
    }
}

void decode(bool xml, const uint8_t* data, size_t size) {
    std::vector<char> bytes(data, data + size);  // exactly the input: overreads are caught
    char* p = bytes.empty() ? nullptr : bytes.data();
    const int n = static_cast<int>(bytes.size());
    VxHistoryList list;
    if (xml)
        list.unpackXML(p, n);
    else
        list.unpack(p, n);
    std::string first = packed(list);
    VxHistoryList again;
    check(again.unpack(&first[0], static_cast<int>(first.size())) == 0);
    check(packed(again) == first);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > (1u << 20)) return 0;
    const int choice = data[0] % 6;
    std::vector<char> rest(data + 1, data + size);  // exactly the input: overreads are caught
    const char* p = rest.empty() ? nullptr : rest.data();
    switch (choice) {
    case 0:
    case 1:
    case 2: readText(choice, p, rest.size()); break;
    case 3: compose(p, rest.size()); break;
    default: decode(choice == 5, data + 1, size - 1); break;
    }
    return 0;
}
