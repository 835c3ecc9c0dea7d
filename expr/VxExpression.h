#ifndef VX_EXPR_VXEXPRESSION_H
#define VX_EXPR_VXEXPRESSION_H

#include "core/VxPack.h"
#include "core/VxString.h"

class VxStringHash;
class VxStringList;
class VxExpressionList;
class VxReference;
class VxScalar;

// The expression class. Its static members are the family of splitters and tokenizers
// that every text form of the library cuts its input with; an object is one node of an
// expression tree (second section below), parsed from text and evaluated to a scalar.
//
// Common rules of the splitters and tokenizers:
//  - a blank is exactly one of space, tab, carriage return and line feed;
//  - pieces are appended to the output as new strings that the output owns, after
//    whatever it already holds (nothing is cleared first);
//  - no input can make them fail: unterminated quotes, braces and brackets run to
//    the end of the text, and every step consumes at least one byte.
class VxExpression : public VxPack {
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

    // ---- Expression tree -------------------------------------------------------------
    //
    // A node of a binary expression tree. A leaf (non-empty name) names an operand; an
    // inner node holds an operator and its operands: the first (left) and second
    // (right) of a binary operator, only the second of a unary one ("not", "!", "--").
    // A node owns its operands. Every node holding a reference counts once in it, and
    // the last node to let go deletes it.
    //
    // Trees may be as deep as their text is long (equal-precedence operators group to
    // the right, so "x1 + x2 + ... + xn" is n levels deep): every walk over a tree keeps
    // its pending nodes in a heap stack instead of recursing.
    //
    // It is a record only in name: the codec writes and reads nothing, so an expression
    // carried inside a record arrives as an empty node.

    typedef void (*ValueCallback)(const VxString& name, VxString& value);
    typedef unsigned char (*ValidCallback)(const VxString& name);

    VxExpression();
    VxExpression(const VxExpression&) = delete;  // a node owns its operands
    VxExpression& operator=(const VxExpression&) = delete;
    ~VxExpression() override;

    int type() override;
    VxString typeXML() override;

    const VxString& op() const { return _op; }
    const VxString& value() const { return _value; }
    const VxString& name() const { return _name; }
    void op(const VxString& text) { _op.copy(text); }
    void value(const VxString& text) { _value.copy(text); }
    void name(const VxString& text) { _name.copy(text); }
    // The setters store the pointer only: a former operand is neither destroyed nor
    // released.
    VxExpression* a() const { return _a; }
    VxExpression* b() const { return _b; }
    void a(VxExpression* node) { _a = node; }
    void b(VxExpression* node) { _b = node; }

    // Set on this node and every node below it.
    void valuereq(ValueCallback fn);
    void validreq(ValidCallback fn);
    void reference(VxReference* ref);

    static int precedence(const VxString& text);

    // Parse a text into a tree rooted at this node. mode 0 infix, 1 postfix, 2 prefix.
    // True when the tokens formed exactly one tree. A parse that leaves no tree
    // changes nothing; otherwise the node's former operands are destroyed and the
    // first tree built takes their place.
    bool parse(const VxString& text, int mode);
    void valueparse(const VxString& text);
    void callbackparse(const VxString& text);
    bool _parse(VxStringList& tokens, int mode);
    bool _parseInFix(VxStringList& tokens);  // rewrites a unary "-" in tokens to "--"
    bool _parsePreFix(VxStringList& tokens);
    bool _parsePostFix(VxStringList& tokens);

    bool isvalid();
    // The second operand is evaluated before the first, and both always are.
    void eval(VxScalar& result);
    // Appends a new copy of each name the reference calls a variable.
    void variables(VxStringList& names);
    // Prints the tree on standard output, two more spaces of indent per level.
    void display(int indent) const;

private:
    VxExpression* newNode(const VxString& token, bool leaf) const;
    void takeReference(VxReference* ref);
    void releaseReference();
    bool finishParse(VxExpressionList& trees);
    static void reduce(const VxExpression& parser, VxString* op, VxExpressionList& trees);
    bool readOrdered(VxStringList& tokens, bool prefix);

    VxString _op;
    VxExpression* _a;
    VxExpression* _b;
    VxString _value;
    VxString _name;
    ValueCallback _valuefn;
    ValidCallback _validfn;
    VxReference* _ref;
};

#endif
