#include "expr/VxExpression.h"

// The splitters and tokenizers: the static members of VxExpression that cut texts into
// fields, items and tokens. The parser in VxExpression.cpp reads their tokens.

#include "core/VxString.h"
#include "core/VxStringHash.h"
#include "core/VxStringList.h"

namespace {

// The one blank set of the splitters and tokenizers.
inline bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

inline bool isQuote(char c) { return c == '"' || c == '\''; }

inline bool isUpper(char c) { return c >= 'A' && c <= 'Z'; }

// A read-only view of the text being cut: its bytes, their count and a cursor.
struct Cursor {
    const char* p;
    int n;
    int i = 0;

    explicit Cursor(const VxString& text) : p(text.value()), n(text.length()) {}
    bool atEnd() const { return i >= n; }
    char peek() const { return p[i]; }
    void skipBlanks() {
        while (i < n && isBlank(p[i]))
            ++i;
    }
};

void pushBytes(VxStringList& out, const char* p, int n) { out.pushOwned(new VxString(p, n)); }

// Unescaping read of a quoted section; the cursor stands on the opening quote. The
// quotes are dropped, a backslash followed by any byte yields that byte, and a
// backslash that ends the text is kept. Pushed even when empty.
void readUnescaped(Cursor& c, VxStringList& out) {
    const char q = c.p[c.i++];
    VxString piece;
    while (c.i < c.n && c.p[c.i] != q) {
        if (c.p[c.i] == '\\' && c.i + 1 < c.n) ++c.i;
        piece.append(c.p[c.i++]);
    }
    if (c.i < c.n) ++c.i;  // the closing quote
    out.pushOwned(new VxString(piece));
}

// Verbatim read of a quoted section into item; the cursor stands on the opening
// quote. Escape pairs are copied whole (the escaped byte never closes), and the
// section is always closed with one quote, also when the text ended first.
void readVerbatim(Cursor& c, VxString& item) {
    const char q = c.p[c.i++];
    item.append(q);
    const int start = c.i;
    while (c.i < c.n && c.p[c.i] != q) {
        c.i += (c.p[c.i] == '\\' && c.i + 1 < c.n) ? 2 : 1;
    }
    item.append(c.p + start, c.i - start);
    if (c.i < c.n) ++c.i;
    item.append(q);
}

// Naive read of commandtokenize; the cursor stands on the opening quote. The section
// ends after a quote whose preceding byte is not a backslash; an unterminated
// section runs to the end without a closing quote.
void readNaive(Cursor& c, VxStringList& out) {
    const int start = c.i;
    const char q = c.p[c.i++];
    while (c.i < c.n) {
        const char ch = c.p[c.i++];
        if (ch == q && c.p[c.i - 2] != '\\') break;
    }
    pushBytes(out, c.p + start, c.i - start);
}

// Brace block whose opening "{" the cursor stands on: returns the span of the
// contents (nested braces included) and leaves the cursor after the matching "}"
// or at the end. Quotes inside are not special.
void readBraces(Cursor& c, int& start, int& len, bool& closed) {
    ++c.i;
    start = c.i;
    int depth = 1;
    closed = false;
    while (c.i < c.n) {
        const char ch = c.p[c.i];
        if (ch == '{') {
            ++depth;
        } else if (ch == '}' && --depth == 0) {
            len = c.i - start;
            ++c.i;
            closed = true;
            return;
        }
        ++c.i;
    }
    len = c.i - start;
}

// Pushes item, trimmed of leading and trailing blanks when it has any.
void pushTrimmed(VxStringList& out, const VxString& item) {
    const char* p = item.value();
    int n = item.length();
    if (n > 0 && (isBlank(p[0]) || isBlank(p[n - 1]))) {
        int b = 0;
        while (b < n && isBlank(p[b]))
            ++b;
        while (n > b && isBlank(p[n - 1]))
            --n;
        pushBytes(out, p + b, n - b);
        return;
    }
    out.pushOwned(new VxString(item));
}

// Fields separated by every occurrence of sep; empty fields are kept except an
// empty last one.
void splitAt(const VxString& text, char sep, VxStringList& fields) {
    const char* p = text.value();
    const int n = text.length();
    int start = 0;
    for (int i = 0; i < n; ++i) {
        if (p[i] == sep) {
            pushBytes(fields, p + start, i - start);
            start = i + 1;
        }
    }
    if (n > start) pushBytes(fields, p + start, n - start);
}

// Key scan of splitequal and splitbecomes: appends the non-blank bytes before the
// first stop byte to key and returns the stop position (or the length).
int scanKey(const VxString& text, bool colonStops, VxString& key) {
    const char* p = text.value();
    const int n = text.length();
    int i = 0;
    for (; i < n; ++i) {
        const char c = p[i];
        if (c == '=' || (colonStops && c == ':')) break;
        if (!isBlank(c)) key.append(c);
    }
    return i;
}

void appendValue(const VxString& text, int i, VxString& value) {
    const char* p = text.value();
    const int n = text.length();
    while (i < n && isBlank(p[i]))
        ++i;
    value.append(p + i, n - i);
}

}  // namespace

void VxExpression::splitperiod(const VxString& text, VxString& left, VxString& right) {
    const char* p = text.value();
    const int n = text.length();
    int i = 0;
    while (i < n && p[i] != '.')
        ++i;
    left.append(p, i);
    if (i < n) right.append(p + i + 1, n - i - 1);
}

bool VxExpression::splitequal(const VxString& text, VxString& key, VxString& value) {
    const int i = scanKey(text, false, key);
    if (i >= text.length()) return false;
    appendValue(text, i + 1, value);
    return true;
}

bool VxExpression::splitbecomes(const VxString& text, VxString& name, VxString& value) {
    const int i = scanKey(text, true, name);
    if (i >= text.length() || text.value()[i] != ':') return false;
    appendValue(text, i + 1, value);
    return true;
}

void VxExpression::commandtokenize(const VxString& text, VxStringList& tokens) {
    Cursor c(text);
    while (!c.atEnd()) {
        const char ch = c.peek();
        const int start = c.i;
        if (isQuote(ch)) {
            readNaive(c, tokens);
            continue;
        }
        if (ch == '(' || ch == ')') {
            ++c.i;
        } else if (isUpper(ch) || ch == '_') {
            while (c.i < c.n && (isUpper(c.p[c.i]) || c.p[c.i] == '_'))
                ++c.i;
        } else {
            ++c.i;
            while (c.i < c.n && c.p[c.i] != '(' && c.p[c.i] != ')' && !isUpper(c.p[c.i]))
                ++c.i;
        }
        pushBytes(tokens, c.p + start, c.i - start);
    }
}

namespace {

// Word of valuetokenize and callbacktokenize: up to a blank, a parenthesis or a quote.
inline bool endsValueWord(char c) { return isBlank(c) || c == '(' || c == ')' || isQuote(c); }

// The shared loop of valuetokenize (withCommaAndBraces) and callbacktokenize.
void valueLoop(const VxString& text, VxStringList& tokens, bool withCommaAndBraces) {
    Cursor c(text);
    for (;;) {
        c.skipBlanks();
        if (c.atEnd()) return;
        const char ch = c.peek();
        const int start = c.i;
        if (ch == '(' || ch == ')' || (withCommaAndBraces && ch == ',')) {
            ++c.i;
            pushBytes(tokens, c.p + start, 1);
        } else if (isQuote(ch)) {
            readUnescaped(c, tokens);
        } else if (withCommaAndBraces && ch == '{') {
            int from = 0, len = 0;
            bool closed = false;
            readBraces(c, from, len, closed);
            pushBytes(tokens, c.p + from, len);
        } else {
            while (c.i < c.n && !endsValueWord(c.p[c.i]))
                ++c.i;
            pushBytes(tokens, c.p + start, c.i - start);
        }
    }
}

// Characters that end a word of tokenize (besides blanks and quotes).
inline bool isOperatorChar(char c) {
    switch (c) {
    case '+':
    case '*':
    case '/':
    case '?':
    case ':':
    case ')':
    case '(':
    case '-':
    case '&':
    case '|':
    case '>':
    case '<':
    case '=':
    case '!': return true;
    default: return false;
    }
}

}  // namespace

void VxExpression::valuetokenize(const VxString& text, VxStringList& tokens) {
    valueLoop(text, tokens, true);
}

void VxExpression::callbacktokenize(const VxString& text, VxStringList& tokens) {
    valueLoop(text, tokens, false);
}

void VxExpression::rangetokenize(const VxString& text, VxStringList& tokens) {
    Cursor c(text);
    for (;;) {
        c.skipBlanks();
        if (c.atEnd()) return;
        const int start = c.i;
        if (c.peek() == '[' || c.peek() == ']') {
            ++c.i;
        } else {
            while (c.i < c.n && !isBlank(c.p[c.i]) && c.p[c.i] != '[' && c.p[c.i] != ']')
                ++c.i;
        }
        pushBytes(tokens, c.p + start, c.i - start);
    }
}

void VxExpression::tokenize(const VxString& text, VxStringList& tokens) {
    Cursor c(text);
    for (;;) {
        c.skipBlanks();
        if (c.atEnd()) return;
        const char ch = c.peek();
        const char next = c.i + 1 < c.n ? c.p[c.i + 1] : '\0';
        const int start = c.i;
        switch (ch) {
        case '(':
        case ')':
        case '*':
        case '+':
        case '-':
        case '/':
        case ':':
        case '?': c.i += 1; break;
        case '&':
        case '|': c.i += (next == ch) ? 2 : 1; break;
        case '<':
        case '=':
        case '>': c.i += (next == '=' || next == '<' || next == '>') ? 2 : 1; break;
        case '!': c.i += (next == '=') ? 2 : 1; break;
        case '"':
        case '\'': readUnescaped(c, tokens); continue;
        default:
            while (c.i < c.n && !isBlank(c.p[c.i]) && !isQuote(c.p[c.i]) && !isOperatorChar(c.p[c.i])) {
                ++c.i;
            }
            break;
        }
        pushBytes(tokens, c.p + start, c.i - start);
    }
}

void VxExpression::split(const VxString& text, VxStringList& items) {
    Cursor c(text);
    if (c.atEnd()) return;
    VxString item;
    for (;;) {
        item.clear();
        // One item: sections and plain runs until a comma or the end.
        while (!c.atEnd() && c.peek() != ',') {
            const char ch = c.peek();
            if (isQuote(ch)) {
                readVerbatim(c, item);
            } else if (ch == '{') {
                int from = 0, len = 0;
                bool closed = false;
                readBraces(c, from, len, closed);
                item.append('{');
                item.append(c.p + from, len);
                item.append('}');
            } else {
                const int start = c.i;
                while (c.i < c.n && c.p[c.i] != ',' && !isQuote(c.p[c.i]) && c.p[c.i] != '{')
                    ++c.i;
                item.append(c.p + start, c.i - start);
            }
        }
        pushTrimmed(items, item);
        if (c.atEnd()) return;
        ++c.i;                  // the comma
        if (c.atEnd()) return;  // a trailing comma starts no item
    }
}

void VxExpression::split(const VxString& text, VxStringHash& set) {
    VxStringList items;
    split(text, items);
    for (int i = 0; i < items.length(); ++i) {
        const VxString& item = *items.get(i);
        set.set(new VxString(item), item);
    }
}

void VxExpression::splitcomma(const VxString& text, VxStringList& items) {
    const char* p = text.value();
    const int n = text.length();
    VxString item;
    int i = 0;
    while (i < n) {
        const char ch = p[i];
        if (ch == '[' && !(i > 0 && p[i - 1] == ']')) {
            // Bracket section, copied verbatim through the next "]".
            const int start = i++;
            while (i < n && p[i] != ']')
                ++i;
            if (i < n) ++i;
            item.append(p + start, i - start);
            continue;
        }
        if (ch == ',') {
            items.pushOwned(new VxString(item));
            item.clear();
        } else if (!isBlank(ch)) {
            item.append(ch);
        }
        ++i;
    }
    if (item.length() > 0) items.pushOwned(new VxString(item));
}

void VxExpression::splittab(const VxString& text, VxStringList& fields) { splitAt(text, '\t', fields); }

void VxExpression::splitchar(const VxString& text, char separator, VxStringList& fields) {
    splitAt(text, separator, fields);
}

void VxExpression::splitslash(const VxString& text, VxStringList& fields) { splitAt(text, '/', fields); }

void VxExpression::splitspace(const VxString& text, VxStringList& words) {
    Cursor c(text);
    for (;;) {
        c.skipBlanks();
        if (c.atEnd()) return;
        const int start = c.i;
        while (c.i < c.n && !isBlank(c.p[c.i]))
            ++c.i;
        pushBytes(words, c.p + start, c.i - start);
    }
}
