#include "expr/VxRegEx.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>

#include "core/VxLimits.h"
#include "core/VxStringList.h"
#include "expr/VxRegExTesting.h"

namespace {

using Clock = std::chrono::steady_clock;

// Room for the whole match and 33 groups. A pattern with more groups that all take
// part makes the matcher report 0: still a match, but no groups are handed out.
const uint32_t MATCH_PAIRS = 34;

inline pcre2_code* code(void* p) { return static_cast<pcre2_code*>(p); }

inline pcre2_match_data* matchData(void* p) { return static_cast<pcre2_match_data*>(p); }

inline pcre2_match_context* matchContext(void* p) { return static_cast<pcre2_match_context*>(p); }

long long wallNanoseconds() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

long long threadNanoseconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

// The clock a test gave for both readings, if any.
std::atomic<VxRegExClock> testClock{nullptr};

// The time bound of one match over all its start positions: the processor time of the
// matching thread, so that a busy machine does not fail a match a quiet one would finish.
//
// The pattern is compiled with a callout before every item, so the matcher comes back
// here between any two steps. The wall clock is cheap to read and the thread's processor
// time is not, so the wall clock is read every few callouts and the processor time only
// when the wall clock says the budget could be spent: first 50 ms into the match (the
// time before counts whole), then each time as much wall time has passed as budget is
// left. Most matches end before the first reading and never read a clock.
struct Deadline {
    // Nanoseconds: the time that has passed, and the thread's processor time.
    VxRegExClock wall = wallNanoseconds;
    VxRegExClock cpu = threadNanoseconds;
    unsigned long long callouts = 0;
    long long started = 0;      // wall time at the first reading
    long long next = 0;         // when to read the processor time next
    long long cpuMark = -1;     // processor time at its first reading
    long long spentAtMark = 0;  // counted for the time before that reading
};

const unsigned CALLOUTS_PER_READING = 16;

const long long MILLISECOND = 1000000;  // in nanoseconds

int checkDeadline(pcre2_callout_block*, void* data) {
    Deadline* deadline = static_cast<Deadline*>(data);
    if (++deadline->callouts % CALLOUTS_PER_READING != 0) return 0;
    const long long now = deadline->wall();
    if (deadline->callouts == CALLOUTS_PER_READING) {
        deadline->started = now;
        deadline->next = now + 50 * MILLISECOND;
        return 0;
    }
    if (now < deadline->next) return 0;
    const long long cpu = deadline->cpu();
    if (deadline->cpuMark < 0) {
        deadline->cpuMark = cpu;
        deadline->spentAtMark = now - deadline->started;
    }
    const long long left =
        vxlimit::RegexMilliseconds * MILLISECOND - deadline->spentAtMark - (cpu - deadline->cpuMark);
    // A negative result abandons the match with that result.
    if (left <= 0) return PCRE2_ERROR_MATCHLIMIT;
    deadline->next = now + std::max(left, MILLISECOND);
    return 0;
}

void setMessage(VxString& out, int errorCode, const char* otherwise) {
    PCRE2_UCHAR message[256];
    if (pcre2_get_error_message(errorCode, message, sizeof message) < 0) {
        out = otherwise;
    } else {
        out = reinterpret_cast<const char*>(message);
    }
}

}  // namespace

VxRegEx::VxRegEx(const VxString& pattern) : _pattern(pattern) {}

VxRegEx::~VxRegEx() {
    pcre2_match_context_free(matchContext(_matchContext));
    pcre2_match_data_free(matchData(_matchData));
    pcre2_code_free(code(_code));
}

void VxRegEx::caseless(unsigned char on) {
    if (on) {
        _options |= CASELESS;
    } else {
        _options &= ~CASELESS;
    }
}

// Compiles when needed and runs the pattern over the whole text. Returns the
// matcher's result: 1 or more on a match with groups, 0 on a match whose groups do
// not fit, negative on no match or any failure (error() says which failure: the
// pattern's, or the matcher's when a bound stopped it).
int VxRegEx::_exec(const VxString& text) {
    _error.clear();
    if (_compiledOptions != _options) {
        pcre2_code_free(code(_code));
        _code = nullptr;
        _compileError.clear();
        int errorCode = 0;
        PCRE2_SIZE errorOffset = 0;
        // The callouts only watch the clock; they never change what matches. A pattern
        // too large to carry them does not compile.
        const uint32_t flags = PCRE2_AUTO_CALLOUT | ((_options & CASELESS) ? PCRE2_CASELESS : 0);
        // The pattern ends at its first NUL, as a C pattern text does.
        _code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(_pattern.value()), PCRE2_ZERO_TERMINATED, flags,
                              &errorCode, &errorOffset, nullptr);
        if (!_code) setMessage(_compileError, errorCode, "regular expression does not compile");
        _compiledOptions = _options;
    }
    if (!_code) {
        _error = _compileError;
        return -1;
    }
    if (!_matchData) {
        _matchData = pcre2_match_data_create(MATCH_PAIRS, nullptr);
        if (!_matchData) return -1;
    }
    if (!_matchContext) {
        pcre2_match_context* context = pcre2_match_context_create(nullptr);
        if (!context) return -1;
        pcre2_set_match_limit(context, vxlimit::RegexSteps);
        pcre2_set_depth_limit(context, vxlimit::RegexDepth);
        pcre2_set_heap_limit(context, vxlimit::RegexHeapKiB);
        _matchContext = context;
    }
    Deadline deadline;
    if (const VxRegExClock clock = testClock.load()) deadline.wall = deadline.cpu = clock;
    pcre2_set_callout(matchContext(_matchContext), checkDeadline, &deadline);
    const int result = pcre2_match(code(_code), reinterpret_cast<PCRE2_SPTR>(text.value()),
                                   static_cast<PCRE2_SIZE>(text.length()), 0, 0, matchData(_matchData),
                                   matchContext(_matchContext));
    // A bound that stopped the matcher (or any other failure of it) is no match, told
    // apart from a plain one by its message.
    if (result < 0 && result != PCRE2_ERROR_NOMATCH) {
        setMessage(_error, result, "regular expression match failed");
        // The match data keeps the backtracking frames of its last match for the next
        // one: after a stopped match that may be the whole heap bound, so it goes.
        pcre2_match_data_free(matchData(_matchData));
        _matchData = nullptr;
    }
    return result;
}

void _vx_regex_clock(VxRegExClock clock) { testClock.store(clock); }

bool VxRegEx::match(const VxString& text) { return _exec(text) >= 0; }

bool VxRegEx::match(const VxString& text, VxStringList& groups) {
    const int result = _exec(text);
    if (result < 0) return false;
    const PCRE2_SIZE* offsets = pcre2_get_ovector_pointer(matchData(_matchData));
    const char* bytes = text.value();
    for (int i = 1; i < result; ++i) {
        const PCRE2_SIZE from = offsets[2 * i];
        const PCRE2_SIZE to = offsets[2 * i + 1];
        if (from == PCRE2_UNSET || to < from) {
            groups.pushOwned(new VxString());
        } else {
            groups.pushOwned(new VxString(bytes + from, static_cast<int>(to - from)));
        }
    }
    return true;
}
