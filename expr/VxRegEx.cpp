#include "expr/VxRegEx.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include "core/VxStringList.h"

namespace {

// Room for the whole match and 33 groups. A pattern with more groups that all take
// part makes the matcher report 0: still a match, but no groups are handed out.
const uint32_t MATCH_PAIRS = 34;

inline pcre2_code* code(void* p) { return static_cast<pcre2_code*>(p); }

inline pcre2_match_data* matchData(void* p) { return static_cast<pcre2_match_data*>(p); }

}  // namespace

VxRegEx::VxRegEx(const VxString& pattern) : _pattern(pattern) {}

VxRegEx::~VxRegEx() {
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
// not fit, negative on no match or any failure (error() says when it was the pattern).
int VxRegEx::_exec(const VxString& text) {
    _error.clear();
    if (_compiledOptions != _options) {
        pcre2_code_free(code(_code));
        _code = nullptr;
        _compileError.clear();
        int errorCode = 0;
        PCRE2_SIZE errorOffset = 0;
        const uint32_t flags = (_options & CASELESS) ? PCRE2_CASELESS : 0;
        // The pattern ends at its first NUL, as a C pattern text does.
        _code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(_pattern.value()), PCRE2_ZERO_TERMINATED, flags,
                              &errorCode, &errorOffset, nullptr);
        if (!_code) {
            PCRE2_UCHAR message[256];
            if (pcre2_get_error_message(errorCode, message, sizeof message) < 0) {
                _compileError = "regular expression does not compile";
            } else {
                _compileError = reinterpret_cast<const char*>(message);
            }
        }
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
    return pcre2_match(code(_code), reinterpret_cast<PCRE2_SPTR>(text.value()),
                       static_cast<PCRE2_SIZE>(text.length()), 0, 0, matchData(_matchData), nullptr);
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
