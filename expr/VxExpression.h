#ifndef VX_EXPR_VXEXPRESSION_H
#define VX_EXPR_VXEXPRESSION_H

class VxString;
class VxStringList;
class VxStringHash;

// The expression class. For now it carries only the family of static splitters and
// tokenizers that every text form of the library cuts its input with; the expression
// tree (nodes, parsers, evaluation) joins this same class later.
//
// Common rules of the splitters and tokenizers:
//  - a blank is exactly one of space, tab, carriage return and line feed;
//  - pieces are appended to the output as new strings that the output owns, after
//    whatever it already holds (nothing is cleared first);
//  - no input can make them fail: unterminated quotes, braces and brackets run to
//    the end of the text, and every step consumes at least one byte.
class VxExpression {
public:
    // "a.b.c": left gets "a", right gets "b.c"; no period: left gets all.
    static void splitperiod(const VxString& text, VxString& left, VxString& right);
    // Key up to the first "=" with every blank dropped, value after it with leading
    // blanks skipped; false when there is no "=".
    static bool splitequal(const VxString& text, VxString& key, VxString& value);
    // As splitequal, but true only when a ":" comes before any "=".
    static bool splitbecomes(const VxString& text, VxString& name, VxString& value);

    static void commandtokenize(const VxString& text, VxStringList& tokens);
    static void valuetokenize(const VxString& text, VxStringList& tokens);
    static void callbacktokenize(const VxString& text, VxStringList& tokens);
    static void rangetokenize(const VxString& text, VxStringList& tokens);
    static void tokenize(const VxString& text, VxStringList& tokens);

    // Comma list: commas inside quotes and braces do not split; items are trimmed
    // of surrounding blanks and keep their quotes and braces.
    static void split(const VxString& text, VxStringList& items);
    // The set of the items of a comma list: each item stored under itself.
    static void split(const VxString& text, VxStringHash& set);
    // Pattern list: commas and blanks inside [...] are kept, blanks outside dropped.
    static void splitcomma(const VxString& text, VxStringList& items);
    static void splittab(const VxString& text, VxStringList& fields);
    static void splitchar(const VxString& text, char separator, VxStringList& fields);
    static void splitspace(const VxString& text, VxStringList& words);
    static void splitslash(const VxString& text, VxStringList& fields);
};

#endif
