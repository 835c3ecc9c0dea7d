#include "expr/VxRegEx.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <chrono>

#include "core/VxLimits.h"
#include "core/VxStringList.h"

namespace {

using Clock = std::chrono::steady_clock;

// Room for the whole match and 33 groups. A pattern with more groups that all take
// part makes the matcher report 0: still a match, but no groups are handed out.
const uint32_t MATCH_PAIRS = 34;

inline pcre2_code* code(void* p) { return static_cast<pcre2_code*>(p); }

inline pcre2_match_data* matchData(void* p) { return static_cast<pcre2_match_data*>(p); }

inline pcre2_match_context* matchContext(void* p) { return static_cast<pcre2_match_context*>(p); }

// The time bound of one match over all its start positions. The pattern is compiled with
// a callout before every item, so the matcher comes back here between any two steps. The
// clock is read every few callouts, first when a match is still running after them:
// most matches end before and never read it.
struct Deadline {
    unsigned callouts = 0;
    Clock::time_point at;
};

const unsigned CALLOUTS_PER_READING = 16;

int checkDeadline(pcre2_callout_block*, void* data) {
    Deadline* deadline = static_cast<Deadline*>(data);
    if (++deadline->callouts % CALLOUTS_PER_READING != 0) return 0;
    const Clock::time_point now = Clock::now();
    if (deadline->callouts == CALLOUTS_PER_READING) {
        deadline->at = now + std::chrono::milliseconds(vxlimit::RegexMilliseconds);
        return 0;
    }
    // A negative result abandons the match with that result.
    return now < deadline->at ? 0 : PCRE2_ERROR_MATCHLIMIT;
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
    pcre2_set_callout(matchContext(_matchContext), checkDeadline, &deadline);
    const int result = pcre2_match(code(_code), reinterpret_cast<PCRE2_SPTR>(text.value()),
                                   static_cast<PCRE2_SIZE>(text.length()), 0, 0, matchData(_matchData),
                                   matchContext(_matchContext));
    // A bound that stopped the matcher (or any other failure of it) is no match, told
    // apart from a plain one by its message.
    if (result < 0 && result != PCRE2_ERROR_NOMATCH)
        setMessage(_error, result, "regular expression match failed");
    return result;
}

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
