// The merge of a chunked log read, fed log lists decoded from the input. The first two
// bytes choose the bound; then come segments, each a two-byte length and that many bytes
// of a binary log list: the first is what the caller's list held, the others are the
// supervisor's replies in turn. After every reply: each output log's text is the
// concatenation of the texts given to its instance since it first appeared, in order; the
// position never falls and grows by the reply's longest text; no reply is merged once the
// bound is reached.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "api/VxLogChunks.h"
#include "core/VxLimits.h"
#include "fuzz/FuzzCheck.h"
#include "job/VxLogList.h"

namespace {

struct Expected {
    int jobid;
    int subid;
    std::string text;
};

std::string textOf(const VxLog& log) {
    return std::string(log.data().value(), static_cast<size_t>(log.data().length()));
}

// The model: the last log of the instance, searched from the end (no index).
void modelMerge(std::vector<Expected>& model, const VxLog& log) {
    for (size_t i = model.size(); i-- > 0;) {
        if (model[i].jobid == log.jobid() && model[i].subid == log.subid()) {
            model[i].text += textOf(log);
            return;
        }
    }
    model.push_back({log.jobid(), log.subid(), textOf(log)});
}

bool sameAsModel(const VxLogList& out, const std::vector<Expected>& model) {
    if (static_cast<size_t>(out.length()) != model.size()) return false;
    for (int i = 0; i < out.length(); ++i) {
        const VxLog& log = *out.get(i);
        const Expected& e = model[static_cast<size_t>(i)];
        if (log.jobid() != e.jobid || log.subid() != e.subid || textOf(log) != e.text) return false;
    }
    return true;
}

// The next segment of the input as a log list; false when the input is used up or the
// bytes do not decode.
bool nextList(const uint8_t*& p, const uint8_t* end, VxLogList& list) {
    if (end - p < 2) return false;
    const size_t n = static_cast<size_t>(p[0]) | static_cast<size_t>(p[1]) << 8;
    p += 2;
    if (static_cast<size_t>(end - p) < n) return false;
    std::vector<char> bytes(p, p + n);  // exactly the segment, so a read past it is caught
    p += n;
    return list.unpack(bytes.empty() ? nullptr : bytes.data(), static_cast<int>(n)) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const long long cap = 1 + (static_cast<long long>(data[0]) | static_cast<long long>(data[1]) << 8) * 16;
    const uint8_t* p = data + 2;
    const uint8_t* end = data + size;

    // What the caller held; held logs of one instance stay apart, and text goes to the
    // last of them.
    VxLogList out;
    std::vector<Expected> model;
    {
        VxLogList held;
        if (!nextList(p, end, held)) return 0;
        for (int i = 0; i < held.length(); ++i) {
            const VxLog* log = held.get(i);
            if (log == nullptr) continue;
            model.push_back({log->jobid(), log->subid(), textOf(*log)});
            out.pushOwned(new VxLog(*log));
        }
    }

    VxLogChunks chunks(out, 0, cap);
    VxLogList reply;
    while (nextList(p, end, reply)) {
        const long long before = chunks.position();
        const long long gatheredBefore = chunks.gathered();
        fuzzcheck::check(gatheredBefore < cap);
        int longest = 0;
        for (int i = 0; i < reply.length(); ++i) {
            if (reply.get(i) == nullptr) continue;
            modelMerge(model, *reply.get(i));
            if (reply.get(i)->data().length() > longest) longest = reply.get(i)->data().length();
        }
        const VxLogChunks::Step step = chunks.merge(reply);
        fuzzcheck::check(reply.length() == 0);
        fuzzcheck::check(step != VxLogChunks::Failed);
        fuzzcheck::check(sameAsModel(out, model));
        fuzzcheck::check(chunks.position() == before + longest);
        if (step == VxLogChunks::Done) {
            fuzzcheck::check(longest == 0);
            break;
        }
        fuzzcheck::check(longest > 0);
        if (step == VxLogChunks::Full) {
            fuzzcheck::check(chunks.gathered() >= cap);
            break;
        }
        fuzzcheck::check(step == VxLogChunks::More && chunks.gathered() < cap);
        reply.clear();
    }
    return 0;
}
