// Id texts from scripts through the three interpreters. Each must name exactly the ids
// its parts' ranges make, in order (first-part numbers outer), none when another kind's
// separator stands before its own, none (with the bound's error) when a part holds an
// element the range reader refuses or the work ids' names would pass the text bound, and
// never more than the id bound.
#include <cstddef>
#include <cstdint>
#include <string>

#include "api/VxApi.h"
#include "api/VxApiTesting.h"
#include "core/VxLimits.h"
#include "expr/VxRange.h"
#include "fuzz/FuzzCheck.h"

namespace {

using fuzzcheck::check;

// The text's parts as this kind reads them: false when it names nothing.
bool partsOf(const std::string& text, char own, std::string& first, std::string& second) {
    const size_t at = text.find_first_of(".^:");
    if (at == std::string::npos) {
        first = text;
        second.clear();
        return true;
    }
    if (text[at] != own) return false;
    first = text.substr(0, at);
    second = text.substr(at + 1);
    return true;
}

VxString vx(const std::string& s) { return VxString(s.data(), static_cast<int>(s.size())); }

// Texts naming more ids than this are skipped: the bound itself is the unit tests' to
// check, and a run that builds millions of ids is too slow to explore the grammar.
constexpr long long kMostIds = 100000;

// How many ids a text of these parts names (outer numbers times inner ones, at least one
// each; an inner part is read only by numbered kinds), or -1 when a part the kind reads
// holds an element the range reader refuses: such a text is refused whole.
long long expectedCount(const std::string& first, const std::string& second, bool numbered) {
    long long outer = 0;
    long long inner = 0;
    if (!VxRange::count(vx(first), outer)) return -1;
    if (outer == 0) return 0;
    if (numbered && !VxRange::count(vx(second), inner)) return -1;
    return outer * (inner > 0 ? inner : 1);
}

// A refused text names nothing and leaves the id bound's error.
template <class List>
bool refused(long long expected, const List& ids) {
    if (expected >= 0) return false;
    check(ids.length() == 0 && vxerror().integervalue() == 100000);
    return true;
}

template <class List, class Check>
void numbered(const std::string& text, char own, int (*interpret)(const VxString&, List&), Check idAt) {
    List ids;
    _vx_api_reset();
    check(interpret(vx(text), ids) == 0);
    std::string first, second;
    if (!partsOf(text, own, first, second)) {
        check(ids.length() == 0);
        return;
    }
    const long long expected = expectedCount(first, second, true);
    if (refused(expected, ids)) return;
    const VxRange outer(vx(first));
    const VxRange inner(vx(second));
    check(ids.length() == expected);
    const int each = inner.length() > 0 ? inner.length() : 1;
    for (int k = 0; k < ids.length(); ++k) {
        const int sub = inner.length() > 0 ? inner.get(k % each) : -1;
        idAt(*ids.get(k), outer.get(k / each), sub);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096) return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string first, second;
    for (char own : {'.', '^', ':'}) {
        if (!partsOf(text, own, first, second)) continue;
        if (expectedCount(first, second, own != ':') > kMostIds) return 0;
    }

    numbered<VxJobIdList>(text, '.', _vx_interprit_jobids, [](const VxJobId& id, int job, int sub) {
        check(id.id() == job && id.subid() == sub);
    });
    numbered<VxCallbackIdList>(
        text, '^', _vx_interprit_callbackids,
        [](const VxCallbackId& id, int cb, int call) { check(id.id() == cb && id.callid() == call); });

    VxWorkIdList works;
    _vx_api_reset();
    check(_vx_interprit_workids(vx(text), works) == 0);
    std::string name;
    if (!partsOf(text, ':', first, name)) {
        check(works.length() == 0);
        return 0;
    }
    // Work ids whose copies of the name would pass the text bound are refused alike.
    long long expected = expectedCount(first, name, false);
    if (expected * static_cast<long long>(name.size()) > vxlimit::CallTextBytes) expected = -1;
    if (refused(expected, works)) return 0;
    const VxRange jobs(vx(first));
    check(works.length() == expected);
    for (int k = 0; k < works.length(); ++k) {
        const VxWorkId& id = *works.get(k);
        check(id.id() == jobs.get(k) &&
              fuzzcheck::sameBytes(id.name(), name.data(), static_cast<int>(name.size())));
    }
    return 0;
}
