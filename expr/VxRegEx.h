#ifndef VX_EXPR_VXREGEX_H
#define VX_EXPR_VXREGEX_H

#include "core/VxString.h"

class VxStringList;

// One regular expression in PCRE syntax, matched against texts (NUL bytes included),
// optionally without regard to case, with its captured groups on demand.
//
// The compiled pattern is kept with the object and compiled again only when the
// options changed since, so a scanner that builds one object and matches it line by
// line compiles once. A pattern that does not compile makes every match false with
// the compiler's message in error().
//
// One match costs bounded time and memory whatever the pattern and the text: a match
// that would take longer or use more is abandoned and returns false, with the matcher's
// message in error().
class VxRegEx {
public:
    // The only option bit: match without regard to case.
    static constexpr int CASELESS = 1;

    explicit VxRegEx(const VxString& pattern);
    ~VxRegEx();
    VxRegEx(const VxRegEx&) = delete;
    VxRegEx& operator=(const VxRegEx&) = delete;

    const VxString& error() const { return _error; }
    void caseless(unsigned char on);

    // Whether the pattern matches somewhere in the text.
    bool match(const VxString& text);
    // The same; on a match appends groups 1, 2, ... (not the whole match): a group
    // that took no part gives "", trailing groups that took no part are left out.
    bool match(const VxString& text, VxStringList& groups);

private:
    int _exec(const VxString& text);

    VxString _pattern;
    VxString _error;
    int _options = 0;

    // Compiled form and the options it was compiled with (-1: not compiled yet).
    void* _code = nullptr;
    void* _matchData = nullptr;
    void* _matchContext = nullptr;  // the bounds of every match
    int _compiledOptions = -1;
    VxString _compileError;
};

#endif
