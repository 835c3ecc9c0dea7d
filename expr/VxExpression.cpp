#include "expr/VxExpression.h"

#include <cstdio>
#include <cstring>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "core/VxString.h"
#include "core/VxStringList.h"
#include "core/VxTypeCodes.h"
#include "expr/VxExpressionList.h"
#include "expr/VxReference.h"
#include "expr/VxScalar.h"

// The expression tree: parsing a token list into nodes, validation and evaluation.
// The splitters and tokenizers that make the tokens are in VxExpressionSplitters.cpp.

namespace {
namespace tree {

// Byte-exact text comparison (an embedded NUL never matches a literal).
bool is(const VxString& text, const char* literal) {
    const int n = static_cast<int>(std::strlen(literal));
    return text.length() == n && std::memcmp(text.value(), literal, n) == 0;
}

// The texts the parsers read as operators. "--", ",", "(" and ")" are not among them.
const char* const kOperators[] = {
    "min", "max", "sub", "add", "mul", "div", "xor", "mod", "^", "%",  "in", "has", "=",  "-",  "!",
    "not", "&&",  "and", "||",  "or",  "&",   "|",   "/",   "*", "==", "eq", "!=",  "=~", "ne", "<>",
    "<",   "lt",  ">",   "gt",  "<=",  "le",  ">=",  "ge",  "+", "<<", ">>", "rs",  "ls", ";",  ":",
};

bool isOperator(const VxString& text) {
    for (const char* o : kOperators) {
        if (is(text, o)) return true;
    }
    return false;
}

bool isUnary(const VxString& op) { return is(op, "not") || is(op, "!") || is(op, "--"); }

struct Rank {
    const char* text;
    int precedence;
};

const Rank kRanks[] = {
    {",", 1024}, {";", 1024}, {"(", 256},  {")", 256}, {"--", 128}, {"!", 128}, {"not", 128}, {"/", 64},
    {"*", 64},   {"div", 64}, {"mul", 64}, {"%", 64},  {"mod", 64}, {"+", 32},  {"-", 32},    {"add", 32},
    {"sub", 32}, {"&", 16},   {"|", 16},   {"^", 16},  {"xor", 16}, {"=", 8},   {"==", 8},    {"eq", 8},
    {"<>", 8},   {"=~", 8},   {"!=", 8},   {"ne", 8},  {"<", 8},    {"lt", 8},  {">", 8},     {"gt", 8},
    {"<=", 8},   {"le", 8},   {">=", 8},   {"ge", 8},  {"in", 8},   {"has", 8}, {"&&", 4},    {"and", 4},
    {"||", 4},   {"or", 4},   {"<<", 2},   {">>", 2},  {"rs", 2},   {"ls", 2},
};

}  // namespace tree
}  // namespace

VxExpression::VxExpression()
    : _a(nullptr), _b(nullptr), _valuefn(nullptr), _validfn(nullptr), _ref(nullptr) {}

// Releases the reference, then destroys the first operand's subtree and then the
// second's, node by node from a heap stack in that same order.
VxExpression::~VxExpression() {
    releaseReference();
    std::vector<VxExpression*> pending;
    if (_b != nullptr) pending.push_back(_b);
    if (_a != nullptr) pending.push_back(_a);
    _a = _b = nullptr;
    while (!pending.empty()) {
        VxExpression* node = pending.back();
        pending.pop_back();
        node->releaseReference();
        if (node->_b != nullptr) pending.push_back(node->_b);
        if (node->_a != nullptr) pending.push_back(node->_a);
        node->_a = node->_b = nullptr;
        delete node;  // now childless and without reference: no further work
    }
}

int VxExpression::type() { return vxtype::VxExpression; }

VxString VxExpression::typeXML() { return VxString(vxxml::VxExpression); }

// Counts the new reference before letting go of the old one, so that handing a node
// the reference it already holds leaves the count as it was.
void VxExpression::takeReference(VxReference* ref) {
    if (ref != nullptr) ref->increment();
    releaseReference();
    _ref = ref;
}

void VxExpression::releaseReference() {
    VxReference* ref = _ref;
    _ref = nullptr;
    if (ref == nullptr) return;
    ref->decrement();
    if (ref->count() <= 0) delete ref;
}

namespace {
namespace tree {

// Visits node and its subtree in pre-order (node, first operand's subtree, second
// operand's subtree) from a heap stack.
template <typename Visit>
void preorder(VxExpression* root, Visit visit) {
    std::vector<VxExpression*> pending(1, root);
    while (!pending.empty()) {
        VxExpression* node = pending.back();
        pending.pop_back();
        visit(*node);
        if (node->b() != nullptr) pending.push_back(node->b());
        if (node->a() != nullptr) pending.push_back(node->a());
    }
}

}  // namespace tree
}  // namespace

void VxExpression::valuereq(ValueCallback fn) {
    tree::preorder(this, [fn](VxExpression& node) { node._valuefn = fn; });
}

void VxExpression::validreq(ValidCallback fn) {
    tree::preorder(this, [fn](VxExpression& node) { node._validfn = fn; });
}

void VxExpression::reference(VxReference* ref) {
    tree::preorder(this, [ref](VxExpression& node) { node.takeReference(ref); });
}

int VxExpression::precedence(const VxString& text) {
    for (const tree::Rank& rank : tree::kRanks) {
        if (tree::is(text, rank.text)) return rank.precedence;
    }
    return 1;
}

// ---- Parsing

// A node created by a parse inherits the parsing node's callbacks and reference.
VxExpression* VxExpression::newNode(const VxString& token, bool leaf) const {
    VxExpression* node = new VxExpression();
    node->_valuefn = _valuefn;
    node->_validfn = _validfn;
    node->takeReference(_ref);
    if (leaf) {
        node->_name.copy(token);
    } else {
        node->_op.copy(token);
    }
    return node;
}

// Builds the operator node for op over the trees on top of the stack: the top tree is
// the second operand, the next (binary operators only) the first.
void VxExpression::reduce(const VxExpression& parser, VxString* op, VxExpressionList& trees) {
    VxExpression* node = parser.newNode(*op, false);
    node->_b = trees.pop();
    if (!tree::isUnary(*op)) node->_a = trees.pop();
    trees.pushOwned(node);
    delete op;
}

bool VxExpression::parse(const VxString& text, int mode) {
    VxStringList tokens;
    tokenize(text, tokens);
    return _parse(tokens, mode);
}

void VxExpression::valueparse(const VxString& text) {
    VxStringList tokens;
    valuetokenize(text, tokens);
    _parse(tokens, 0);
}

void VxExpression::callbackparse(const VxString& text) {
    VxStringList tokens;
    callbacktokenize(text, tokens);
    _parse(tokens, 0);
}

bool VxExpression::_parse(VxStringList& tokens, int mode) {
    if (mode == 1) return _parsePostFix(tokens);
    if (mode == 2) return _parsePreFix(tokens);
    return _parseInFix(tokens);
}

// Operator precedence parse. An operator pops only operators of strictly greater
// precedence, so operators of equal precedence group to the right: "10 - 5 - 2" is
// 10 - (5 - 2). Programs sharing this expression language rely on that grouping.
bool VxExpression::_parseInFix(VxStringList& tokens) {
    VxStringList ops;
    VxExpressionList trees;
    bool operandExpected = true;
    for (int i = 0; i < tokens.length(); ++i) {
        VxString* token = tokens.get(i);
        if (tree::is(*token, "(")) {
            ops.pushOwned(new VxString(*token));
            operandExpected = true;
        } else if (tree::is(*token, ")")) {
            while (VxString* top = ops.pop()) {
                if (tree::is(*top, "(")) {
                    delete top;
                    break;
                }
                reduce(*this, top, trees);
            }
            operandExpected = false;
        } else if (tree::isOperator(*token)) {
            if (operandExpected && tree::is(*token, "-")) {
                token->copy("--");  // a minus in operand position negates
            } else if (operandExpected && !tree::is(*token, "not") && !tree::is(*token, "!")) {
                trees.pushOwned(newNode(*token, true));
                operandExpected = false;
                continue;
            }
            const int rank = precedence(*token);
            while (ops.length() > 0 && !tree::is(*ops.top(), "(") && precedence(*ops.top()) > rank) {
                reduce(*this, ops.pop(), trees);
            }
            ops.pushOwned(new VxString(*token));
            operandExpected = true;
        } else {
            trees.pushOwned(newNode(*token, true));
            operandExpected = false;
        }
    }
    // What is left, an unmatched "(" included, is reduced like any binary operator.
    while (VxString* top = ops.pop())
        reduce(*this, top, trees);
    return finishParse(trees);
}

bool VxExpression::_parsePreFix(VxStringList& tokens) { return readOrdered(tokens, true); }

bool VxExpression::_parsePostFix(VxStringList& tokens) { return readOrdered(tokens, false); }

// Prefix text is read from its last token back, postfix from its first; in both the
// operand written first becomes the first operand. There are no parentheses here.
bool VxExpression::readOrdered(VxStringList& tokens, bool prefix) {
    VxExpressionList trees;
    bool failed = false;
    const int n = tokens.length();
    for (int k = 0; k < n; ++k) {
        const VxString& token = *tokens.get(prefix ? n - 1 - k : k);
        if (!tree::isOperator(token)) {
            trees.pushOwned(newNode(token, true));
            continue;
        }
        VxExpression* node = newNode(token, false);
        if (tree::is(token, "not") || tree::is(token, "!")) {
            node->_b = trees.pop();  // a missing operand is no failure
        } else {
            if (trees.length() < 2) failed = true;
            if (prefix) {
                node->_a = trees.pop();
                node->_b = trees.pop();
            } else {
                node->_b = trees.pop();
                node->_a = trees.pop();
            }
        }
        trees.pushOwned(node);
    }
    const bool one = finishParse(trees);
    return one && !failed;
}

// The node takes the contents of the first tree still on the stack and destroys
// every other one. Its former operands are destroyed: they would otherwise be lost.
// The node keeps its own callbacks and reference.
bool VxExpression::finishParse(VxExpressionList& trees) {
    if (trees.length() == 0) return false;
    const bool one = trees.length() == 1;
    VxExpression* bottom = trees.shift();
    VxExpression* oldA = _a;
    VxExpression* oldB = _b;
    _op.copy(bottom->_op);
    _value.copy(bottom->_value);
    _name.copy(bottom->_name);
    _a = bottom->_a;
    _b = bottom->_b;
    bottom->_a = bottom->_b = nullptr;
    delete bottom;
    delete oldA;
    delete oldB;
    trees.clear();
    return one;
}

// ---- Use of a tree

namespace {
namespace tree {

bool leafValid(const VxExpression& leaf, VxReference* ref, VxExpression::ValidCallback fn) {
    if (leaf.value().length() > 0) return true;
    if (ref != nullptr) return ref->validname(leaf.name());
    if (fn != nullptr) return fn(leaf.name()) != 0;
    return true;
}

}  // namespace tree
}  // namespace

// Every leaf reached must be valid. The second operand's subtree is judged before the
// first's, and the walk stops at the first invalid leaf.
bool VxExpression::isvalid() {
    std::vector<VxExpression*> pending(1, this);
    while (!pending.empty()) {
        VxExpression* node = pending.back();
        pending.pop_back();
        if (node->_name.length() > 0) {
            if (!tree::leafValid(*node, node->_ref, node->_validfn)) return false;
            continue;
        }
        if (node->_b == nullptr) continue;
        if (!tree::isUnary(node->_op) && node->_a != nullptr) pending.push_back(node->_a);
        pending.push_back(node->_b);
    }
    return true;
}

// Post-order evaluation from a heap stack of frames. Each frame holds the values of
// its node's two operands; a deque keeps them in place while frames are added above.
void VxExpression::eval(VxScalar& result) {
    struct Frame {
        VxExpression* node;
        VxScalar* out;
        int stage;  // 0 new, 1 second operand done, 2 first operand done
        VxScalar second;
        VxScalar first;
        Frame(VxExpression* n, VxScalar* o) : node(n), out(o), stage(0) {}
    };
    std::deque<Frame> frames;
    frames.emplace_back(this, &result);
    while (!frames.empty()) {
        Frame& f = frames.back();
        VxExpression* node = f.node;
        if (f.stage == 0) {
            if (node->_name.length() > 0) {
                VxString text;
                if (node->_value.length() > 0) {
                    text.copy(node->_value);
                } else if (node->_ref != nullptr) {
                    node->_ref->value(node->_name, text);
                } else if (node->_valuefn != nullptr) {
                    node->_valuefn(node->_name, text);
                } else {
                    text.copy(node->_name);
                }
                f.out->value(text);
                frames.pop_back();
            } else if (node->_b == nullptr) {
                frames.pop_back();  // nothing is written
            } else {
                f.stage = 1;
                frames.emplace_back(node->_b, &f.second);
            }
        } else if (f.stage == 1) {
            if (tree::isUnary(node->_op)) {
                VxScalar::eval(node->_op, f.second, *f.out);
                frames.pop_back();
            } else if (node->_a == nullptr) {
                frames.pop_back();
            } else {
                f.stage = 2;
                frames.emplace_back(node->_a, &f.first);
            }
        } else {
            VxScalar::eval(node->_op, f.first, f.second, *f.out);
            frames.pop_back();
        }
    }
}

void VxExpression::variables(VxStringList& names) {
    std::vector<VxExpression*> pending(1, this);
    while (!pending.empty()) {
        VxExpression* node = pending.back();
        pending.pop_back();
        if (node->_ref == nullptr) continue;
        if (node->_name.length() > 0 && node->_ref->isvariable(node->_name)) {
            names.pushOwned(new VxString(node->_name));
        } else if (node->_b != nullptr) {
            if (!tree::isUnary(node->_op) && node->_a != nullptr) pending.push_back(node->_a);
            pending.push_back(node->_b);
        }
    }
}

void VxExpression::display(int indent) const {
    std::vector<std::pair<const VxExpression*, long long>> pending;
    pending.emplace_back(this, indent);
    std::string line;
    while (!pending.empty()) {
        const VxExpression* node = pending.back().first;
        const long long spaces = pending.back().second;
        pending.pop_back();
        line.assign(spaces > 0 ? static_cast<size_t>(spaces) : 0, ' ');
        const VxString& text = node->_name.length() > 0 ? node->_name : node->_op;
        line.append(text.value(), static_cast<size_t>(text.length()));
        line.push_back('\n');
        std::fwrite(line.data(), 1, line.size(), stdout);
        if (node->_name.length() > 0) continue;
        if (node->_b != nullptr) pending.emplace_back(node->_b, spaces + 2);
        if (node->_a != nullptr) pending.emplace_back(node->_a, spaces + 2);
    }
    std::fflush(stdout);
}
