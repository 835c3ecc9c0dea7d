/*
 * Checks the trees that expressions are parsed into, the values they give, and the judging and
 * listing of their names. A test usually parses a text in one of three modes (0 infix, 1 postfix,
 * 2 prefix), compares the tree's prefix form and then evaluates it. Leaf values and verdicts can
 * come from callbacks or from a counted reference, which a node passes on to its operands and
 * which is deleted with its last holder. RecordingReference logs those requests, so tests can
 * check their order as well as the results. Malformed input matters too, since a failed parse may
 * still leave a changed node.
 */
#include "expr/VxExpression.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/VxStringList.h"
#include "expr/VxExpressionList.h"
#include "expr/VxReference.h"
#include "expr/VxScalar.h"
#include "tests/support/SmallStack.h"

namespace {

// Prefix form of a tree for comparing shapes: a leaf is its name, an inner node is
// "(op first second)" with "_" for a missing operand. Test trees are shallow.
std::string shape(const VxExpression* node) {
    // A missing operand is a null pointer and shows as "_", so "(+ _ a)" differs from "(+ a _)".
    if (node == nullptr) return "_";
    // A name that is not empty marks a leaf; an inner node is told by its empty name.
    if (node->name().length() > 0) return node->name().value();
    return std::string("(") + node->op().value() + " " + shape(node->a()) + " " + shape(node->b()) + ")";
}

// For trees that give a value. Where an operand may be missing, the tests call eval() with a
// result filled beforehand instead.
std::string evaluate(VxExpression& e) {
    VxScalar result;
    e.eval(result);
    return result.stringvalue().value();
}

// Records what an expression asks of it; counts its own deletions.
struct RecordingReference : VxReference {
    // Both pointers lead to variables of the test, which must outlive the reference: its
    // destructor still writes to the counter. The tests therefore declare them before the
    // expression, as locals are destroyed in reverse order.
    std::vector<std::string>* asked;
    int* deleted;
    // Left empty, this accepts no name as a variable, whereas the empty list below accepts any
    // name as valid.
    std::vector<std::string> variablesAccepted;
    std::vector<std::string> validAccepted;

    RecordingReference(std::vector<std::string>* log, int* deletions) : asked(log), deleted(deletions) {}
    ~RecordingReference() override { ++*deleted; }

    static bool holds(const std::vector<std::string>& set, const VxString& name) {
        for (const std::string& s : set) {
            if (s == name.value()) return true;
        }
        return false;
    }
    // Logs the request and leaves the answer to the base class, so recording does not alter the
    // outcome. The word in front tells the three kinds of request apart in one log.
    void value(const VxString& name, VxString& value) override {
        asked->push_back(std::string("value ") + name.value());
        VxReference::value(name, value);
    }
    bool validname(const VxString& name) override {
        asked->push_back(std::string("valid ") + name.value());
        return validAccepted.empty() || holds(validAccepted, name);
    }
    bool isvariable(const VxString& name) override {
        asked->push_back(std::string("variable ") + name.value());
        return holds(variablesAccepted, name);
    }
};

TEST(VxExpressionTreeTest, InfixPrecedenceAndRightGrouping) {
    struct Row {
        const char* text;
        const char* shape;
        const char* value;
    };
    // Operators of equal rank group to the right: 10 - 5 - 2 is 10 - (5 - 2) = 7, and 7 % 4 * 2 is
    // 7 % 8 = 7. A sign or "not" takes just the operand next to it, so - 3 * 2 is (-3) * 2. The
    // ranks are not those of C++: & binds tighter than ==, and && tighter than <<.
    const Row rows[] = {
        {"10 - 5 - 2", "(- 10 (- 5 2))", "7"},
        {"8 / 4 / 2", "(/ 8 (/ 4 2))", "4"},
        {"2 + 3 * 4", "(+ 2 (* 3 4))", "14"},
        {"2 * 3 + 4", "(+ (* 2 3) 4)", "10"},
        {"(10 - 5) - 2", "(- (- 10 5) 2)", "3"},
        {"x & 1 == 1", "(== (& x 1) 1)", "0"},
        {"a && b << 1", "(<< (&& a b) 1)", "0"},
        {"3 max 5 + 1", "(max 3 (+ 5 1))", "6"},
        {"- 3 * 2", "(* (-- _ 3) 2)", "-6"},
        {"- - 3", "(-- _ (-- _ 3))", "3"},
        {"2 - - 3", "(- 2 (-- _ 3))", "5"},
        {"not 0", "(not _ 0)", "1"},
        {"not a = b", "(= (not _ a) b)", "0"},
        {"-1", "(-- _ 1)", "-1"},
        {"1 + 2.5", "(+ 1 2.5)", "3.500000"},
        {"7 % 4 * 2", "(% 7 (* 4 2))", "7"},
        {"1 < 2 and 3 > 4", "(and (< 1 2) (> 3 4))", "0"},
        {"2 in '1,2,3'", "(in 2 1,2,3)", "1"},
        {"! x != y", "(!= (! _ x) y)", "1"},
        {"a ; b", "(; a b)", "0"},
        // A quoted operand that spells an operator reaches the parser as that operator.
        {"x 'and' 0", "(and x 0)", "0"},
        {"'and'", "and", "and"},  // in operand position it is an operand
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        VxExpression e;
        EXPECT_TRUE(e.parse(VxString(row.text), 0));
        // The shape is compared besides the value because many of these trees give 0 and would not
        // be told apart by it.
        EXPECT_EQ(row.shape, shape(&e));
        EXPECT_EQ(row.value, evaluate(e));
    }
}

// A minus where an operand is expected becomes "--", the sign; one that follows an operand stays
// "-", the subtraction. The change is made in the list handed in, so a caller who keeps the tokens
// sees it.
TEST(VxExpressionTreeTest, InfixRewritesUnaryMinusInTheCallersTokens) {
    VxStringList tokens;
    tokens.pushOwned(new VxString("-"));
    tokens.pushOwned(new VxString("1"));
    tokens.pushOwned(new VxString("-"));
    tokens.pushOwned(new VxString("2"));
    VxExpression e;
    EXPECT_TRUE(e._parseInFix(tokens));
    // The tokens are still at their places after the parse, so the list is not used up by it.
    EXPECT_EQ("--", std::string(tokens.get(0)->value()));
    EXPECT_EQ("-", std::string(tokens.get(2)->value()));
    EXPECT_EQ("(- (-- _ 1) 2)", shape(&e));
}

TEST(VxExpressionTreeTest, MalformedInfixInput) {
    struct Row {
        const char* text;
        bool result;
        const char* shape;  // the node afterwards; "seed" when unchanged
    };
    // The result does not tell whether the node changed. "a b" fails yet leaves "a" in the node,
    // while "a +" succeeds with its one operand in second place. Only the texts without any token
    // keep the seed. An unclosed "(" stays in the tree as an operator.
    const Row rows[] = {
        {"", false, "seed"},
        {"   ", false, "seed"},
        {"a b", false, "a"},
        {"* a", false, "*"},
        {"a * * b", false, "a"},
        {"a +", true, "(+ _ a)"},
        {"(a + b", true, "(( _ (+ a b))"},
        {"a ( b", true, "(( a b)"},
        {"a + b )", true, "(+ a b)"},
        {") a", true, "a"},
        {"a ? b", false, "a"},
        {"a => b", false, "a"},
        {"a ) ) b", false, "a"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        VxExpression e;
        // A name given beforehand makes it visible whether the parse touched the node at all.
        e.name(VxString("seed"));
        EXPECT_EQ(row.result, e.parse(VxString(row.text), 0));
        EXPECT_EQ(row.shape, shape(&e));
    }
}

TEST(VxExpressionTreeTest, MissingOperandsLeaveTheResultAlone) {
    struct Row {
        const char* text;
        const char* value;
    };
    const Row rows[] = {
        {"a +", "untouched"},
        {"(a + b", "untouched"},
        {"a ( b", "0"},  // an operator without a rule gives 0
        {"a + b )", "0"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        VxExpression e;
        e.parse(VxString(row.text), 0);
        // A missing operand does not make a tree invalid; without a callback or reference to judge
        // them, the names present pass as well.
        EXPECT_TRUE(e.isvalid());
        // A value that no evaluation here produces, so it can be seen whether eval() wrote to the
        // result.
        VxScalar result{VxString("untouched")};
        e.eval(result);
        EXPECT_EQ(row.value, std::string(result.stringvalue().value()));
    }
}

TEST(VxExpressionTreeTest, PrefixAndPostfix) {
    struct Row {
        int mode;  // 1 postfix, 2 prefix
        const char* text;
        bool result;
        const char* shape;
        const char* value;
    };
    // Prefix text is read from its end: for "- 10 - 5 2" the tokens 2 and 5 are joined by the
    // inner minus, then 10 by the outer one, giving 10 - 3 = 7. When operands run out, the one
    // found is put first in prefix mode and second in postfix mode, as "+ 1" and "1 +" show.
    // Parentheses have no meaning in either mode and are taken as operands.
    const Row rows[] = {
        {2, "- 7 2", true, "(- 7 2)", "5"},
        {2, "! 0", true, "(! _ 0)", "1"},
        {2, "+ 1", false, "(+ 1 _)", "untouched"},
        {2, "* + 1 2 3", true, "(* (+ 1 2) 3)", "9"},
        {2, "- 10 - 5 2", true, "(- 10 (- 5 2))", "7"},
        {2, "( a )", false, ")", ")"},  // read backwards: ")" came first
        {2, "not", true, "(not _ _)", "untouched"},
        {2, "- - 5", false, "(- (- 5 _) _)", "untouched"},  // "-" is always binary here
        {1, "7 2 -", true, "(- 7 2)", "5"},
        {1, "0 !", true, "(! _ 0)", "1"},
        {1, "1 +", false, "(+ _ 1)", "untouched"},
        {1, "1 2 + 3 *", true, "(* (+ 1 2) 3)", "9"},
        {1, "( a )", false, "(", "("},
        {1, "a b", false, "a", "a"},
        {1, "", false, "seed", "seed"},
    };
    for (const Row& row : rows) {
        // The mode is part of the trace because the same text can occur under both modes.
        SCOPED_TRACE(std::to_string(row.mode) + ": " + row.text);
        VxExpression e;
        e.name(VxString("seed"));
        EXPECT_EQ(row.result, e.parse(VxString(row.text), row.mode));
        EXPECT_EQ(row.shape, shape(&e));
        VxScalar result{VxString("untouched")};
        e.eval(result);
        EXPECT_EQ(row.value, std::string(result.stringvalue().value()));
    }
}

// Only "not" and "!" are unary here; a "--" token is an operand.
TEST(VxExpressionTreeTest, PrefixAndPostfixTakeDoubleMinusAsOperand) {
    // Two operands without an operator make the parse fail, and the node keeps the one read first:
    // "--" in postfix mode, "5" in prefix mode, which starts from the end.
    for (int mode : {1, 2}) {
        VxStringList tokens;
        tokens.pushOwned(new VxString("--"));
        tokens.pushOwned(new VxString("5"));
        VxExpression e;
        EXPECT_FALSE(e._parse(tokens, mode));
        EXPECT_EQ(mode == 1 ? "--" : "5", shape(&e));
    }
}

TEST(VxExpressionTreeTest, OtherEntryPointsUseTheirTokenizers) {
    VxExpression byValue;
    // The braces and the quotes are both removed, so the two sides are the same text "a b" and
    // compare equal.
    byValue.valueparse(VxString("{a b} = 'a b'"));
    EXPECT_EQ("1", evaluate(byValue));
    VxExpression byCallback;
    // A comma is part of a word for this tokenizer, so the unquoted a,b stays a single operand.
    byCallback.callbackparse(VxString("a,b = 'a,b'"));
    EXPECT_EQ("(= a,b a,b)", shape(&byCallback));
    EXPECT_EQ("1", evaluate(byCallback));
}

TEST(VxExpressionTreeTest, DisplayIndentsTwoSpacesPerLevel) {
    VxExpression e;
    ASSERT_TRUE(e.parse(VxString("a + b * c"), 0));
    testing::internal::CaptureStdout();
    e.display(0);
    // The argument is the indentation of the top line, and all deeper lines move with it: 3, 5 and
    // 7 blanks here.
    e.display(3);
    EXPECT_EQ(
        "+\n  a\n  *\n    b\n    c\n"
        "   +\n     a\n     *\n       b\n       c\n",
        testing::internal::GetCapturedStdout());
}

TEST(VxExpressionTreeTest, EvaluatesSecondOperandFirstWithoutShortCut) {
    std::vector<std::string> asked;
    int deleted = 0;
    VxExpression e;
    // Set before the parse, and still asked for every leaf, because nodes made by the parse take
    // over the reference. The expression deletes it, so nothing here does.
    e.reference(new RecordingReference(&asked, &deleted));
    ASSERT_TRUE(e.parse(VxString("a * b + c and 0 or d"), 0));
    evaluate(e);
    // The requests run from the last operand to the first. The 0 already settles the "and", yet c,
    // b and a are still asked for, so a value source with side effects is called for all operands.
    EXPECT_EQ((std::vector<std::string>{"value d", "value 0", "value c", "value b", "value a"}), asked);
}

TEST(VxExpressionTreeTest, LeafValueSourcesInOrderOfPreference) {
    // Static, because the functions of a local struct cannot reach the automatic variables around
    // them.
    static std::vector<std::string> calls;
    // Needed when the test is run more than once in one process, since a static vector keeps its
    // entries.
    calls.clear();
    struct Callbacks {
        static void empty(const VxString& name, VxString&) { calls.push_back(name.value()); }
        static void seven(const VxString&, VxString& value) { value.copy("7"); }
    };
    // A callback that writes nothing makes every leaf, literals included, empty.
    VxExpression e;
    e.valuereq(&Callbacks::empty);
    ASSERT_TRUE(e.parse(VxString("x = 1"), 0));
    // Both sides are empty and therefore equal. "x = 2" gives 1 below for the same reason, which
    // shows that the literal's own text is not consulted.
    EXPECT_EQ("1", evaluate(e));
    ASSERT_TRUE(e.parse(VxString("x = 2"), 0));
    EXPECT_EQ("1", evaluate(e));
    // The second parse kept the callback, and again the second operand was asked for first.
    EXPECT_EQ((std::vector<std::string>{"1", "x", "2", "x"}), calls);

    // Set after parsing, the callback reaches every node; a literal value wins. What the
    // reference below records outlives the expression that deletes it.
    std::vector<std::string> asked;
    int deleted = 0;
    VxExpression f;
    ASSERT_TRUE(f.parse(VxString("x + y"), 0));
    EXPECT_EQ("0", evaluate(f));  // names are their own (string) values
    f.valuereq(&Callbacks::seven);
    // Both names are 7 through the callback, so the sum is 14. With the literal 1.5 set on the
    // first leaf it becomes 1.5 + 7 = 8.5.
    EXPECT_EQ("14", evaluate(f));
    f.a()->value(VxString("1.5"));
    EXPECT_EQ("8.500000", evaluate(f));

    // A reference is preferred to the callback.
    f.reference(new RecordingReference(&asked, &deleted));
    EXPECT_EQ("0", evaluate(f));  // 1.5 + "y" is a string operation without rule
    // The first leaf is missing from the log: its literal value is used without asking the
    // reference.
    EXPECT_EQ((std::vector<std::string>{"value y"}), asked);
}

TEST(VxExpressionTreeTest, Validity) {
    static std::vector<std::string> asked;
    struct Callbacks {
        // Logs each name it is asked about and accepts "x" alone, so the rows can check how far
        // the judging went.
        static unsigned char onlyX(const VxString& name) {
            asked.push_back(name.value());
            return std::string(name.value()) == "x";
        }
    };
    struct Row {
        const char* text;
        bool valid;
        std::vector<std::string> asked;
    };
    // Judging ends at the first refusal: in "x + 1" the 1 is refused and x is never asked about,
    // whereas in "1 + x" both are. Repeated names are asked about again each time, and a tree
    // without leaves asks nothing and is valid.
    const Row rows[] = {
        {"x", true, {"x"}},
        {"x + 1", false, {"1"}},  // literals are judged too, second operand first
        {"1 + x", false, {"x", "1"}},
        {"x + x * x", true, {"x", "x", "x"}},
        {"not y", false, {"y"}},
        {"x +", true, {"x"}},
        {"(", true, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        asked.clear();
        VxExpression e;
        e.validreq(&Callbacks::onlyX);
        e.parse(VxString(row.text), 0);
        EXPECT_EQ(row.valid, e.isvalid());
        EXPECT_EQ(row.asked, asked);
    }
    // Without any judge every name is valid; a literal value makes a leaf valid.
    VxExpression plain;
    // The parse fails but leaves "a" in the node, and that leaf is what is judged here.
    plain.parse(VxString("a ? b"), 0);
    EXPECT_TRUE(plain.isvalid());
    VxExpression literal;
    literal.validreq(&Callbacks::onlyX);
    literal.parse(VxString("y"), 0);
    // The callback would refuse "y"; the literal value takes precedence over it.
    literal.value(VxString("5"));
    EXPECT_TRUE(literal.isvalid());
}

TEST(VxExpressionTreeTest, VariablesComeFromTheReference) {
    std::vector<std::string> asked;
    int deleted = 0;
    VxStringList names;
    VxExpression without;
    ASSERT_TRUE(without.parse(VxString("x + y * x"), 0));
    without.variables(names);
    // Without a reference nothing can say which names are variables, so none is listed.
    EXPECT_EQ(0, names.length());

    auto* ref = new RecordingReference(&asked, &deleted);
    // The literal 3 is not in this list, which keeps it out of the result although it is a leaf
    // like the others.
    ref->variablesAccepted = {"x", "y"};
    VxExpression e;
    e.reference(ref);
    ASSERT_TRUE(e.parse(VxString("x + y * x - 3"), 0));
    names.pushOwned(new VxString("kept"));
    e.variables(names);
    // Names are appended in text order, the reverse of the order of evaluation, and repeated ones
    // are kept: "kept", then x, y and x.
    ASSERT_EQ(4, names.length());
    const char* expected[] = {"kept", "x", "y", "x"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(expected[i], std::string(names.get(i)->value()));
}

TEST(VxExpressionTreeTest, ReferenceCountsOneForEveryHoldingNode) {
    std::vector<std::string> asked;
    int deleted = 0;
    auto* ref = new RecordingReference(&asked, &deleted);
    {
        // The scope ends the expression, so that the deletion can be checked after it. From then
        // on the reference must not be touched.
        VxExpression e;
        e.reference(ref);
        EXPECT_EQ(1, ref->count());
        ASSERT_TRUE(e.parse(VxString("a + b"), 0));
        EXPECT_EQ(3, ref->count());  // the node and its two leaves

        // Handing the same reference again changes nothing.
        e.reference(ref);
        EXPECT_EQ(3, ref->count());

        // A parse that leaves no tree changes nothing; one that does destroys the
        // former operands (a leaf that holds the reference was created and discarded).
        EXPECT_FALSE(e.parse(VxString(""), 0));
        EXPECT_EQ(3, ref->count());
        ASSERT_TRUE(e.parse(VxString("c"), 0));
        // The new leaf's name moved into the node itself, so of the three holders just that node
        // remains.
        EXPECT_EQ(1, ref->count());
        EXPECT_EQ("c", shape(&e));
        EXPECT_EQ(0, deleted);
    }
    EXPECT_EQ(1, deleted);

    // Replacing a reference lets go of the former one, which goes when its last
    // holder does; a node given the reference that only it holds keeps it alive.
    deleted = 0;
    auto* first = new RecordingReference(&asked, &deleted);
    auto* second = new RecordingReference(&asked, &deleted);
    {
        VxExpression e;
        ASSERT_TRUE(e.parse(VxString("x - y"), 0));
        e.reference(first);
        // Set after the parse, the reference still reaches the node and both its leaves.
        EXPECT_EQ(3, first->count());
        // Given to one leaf alone, it replaces the former reference there: 3 holders become 2, and
        // the new one has 1.
        e.a()->reference(second);
        EXPECT_EQ(2, first->count());
        EXPECT_EQ(1, second->count());
        e.a()->reference(second);
        EXPECT_EQ(1, second->count());
        // The other two nodes change over, which takes the first reference from 2 holders to 0.
        // The leaf that already has the second one is not counted twice, so the total is 3.
        e.reference(second);
        EXPECT_EQ(1, deleted);  // first
        EXPECT_EQ(3, second->count());
        // Null makes all three nodes let go, so the second reference is deleted while the
        // expression still exists.
        e.reference(nullptr);
        EXPECT_EQ(2, deleted);
    }
    // The destructor has nothing left to let go of, so the count stays at 2.
    EXPECT_EQ(2, deleted);
}

TEST(VxExpressionTreeTest, IsARecordThatStoresNothing) {
    VxExpression e;
    ASSERT_TRUE(e.parse(VxString("a + b"), 0));
    EXPECT_EQ(65, e.type());
    EXPECT_EQ("expression", std::string(e.typeXML().value()));
    e.pack();
    EXPECT_EQ(4, e.packSize());  // the format word only
    VxExpressionList list;
    EXPECT_EQ(66, list.type());
    EXPECT_EQ("expression_list", std::string(list.typeXML().value()));
    // The rank depends on the operator's text and not on a tree: this call goes through an object
    // and the next ones through the class, to the same static function.
    EXPECT_EQ(1, e.precedence(VxString("min")));
    EXPECT_EQ(1024, VxExpression::precedence(VxString(",")));
    EXPECT_EQ(128, VxExpression::precedence(VxString("--")));
    EXPECT_EQ(8, VxExpression::precedence(VxString("has")));
    EXPECT_EQ(2, VxExpression::precedence(VxString("ls")));
    EXPECT_EQ(1, VxExpression::precedence(VxString("AND")));
}

// Chains as deep as their text is long: nothing may recurse per level.
TEST(VxExpressionTreeTest, DeepChainsNeedNoRecursion) {
    // The small stack turns recursion per level into a failure, as 100000 nested calls would not
    // fit. Parsing, judging, evaluating, listing and deleting all run inside it.
    runOnSmallStack([&] {
        std::vector<std::string> asked;
        int deleted = 0;
        const int depth = 100000;
        struct Callbacks {
            static void one(const VxString&, VxString& value) { value.copy("1"); }
            static unsigned char any(const VxString&) { return 1; }
        };
        std::string parens(depth, '(');
        std::string minuses;
        std::string sums;
        for (int i = 0; i < depth; ++i)
            minuses += "- ";
        minuses += "5";
        for (int i = 0; i < depth; ++i)
            sums += "x + ";
        sums += "x";
        struct Row {
            const std::string* text;
            const char* value;
        };
        // Every "(" lacks an operand, so nothing is written to the result. The 100000 signs cancel
        // out around a leaf that the callback makes 1, not 5. The sum has 100000 plus signs and
        // therefore 100001 operands of 1.
        const Row rows[] = {
            {&parens, "untouched"},
            {&minuses, "1"},  // an even number of negations of the leaf's 1
            {&sums, "100001"},
        };
        for (const Row& row : rows) {
            auto* e = new VxExpression();
            EXPECT_TRUE(e->parse(VxString(row.text->c_str()), 0));
            // Set after the parse, so handing the callbacks down has to reach the bottom of the
            // chain without recursion too.
            e->valuereq(&Callbacks::one);
            e->validreq(&Callbacks::any);
            EXPECT_TRUE(e->isvalid());
            VxScalar result{VxString("untouched")};
            e->eval(result);
            EXPECT_EQ(row.value, std::string(result.stringvalue().value()));
            // A new one for each row, because deleting the expression deletes its reference as
            // well.
            auto* ref = new RecordingReference(&asked, &deleted);
            ref->variablesAccepted = {"x"};
            e->reference(ref);
            // The second call meets nodes that already hold this reference, which is a different
            // case from handing it out first.
            e->reference(ref);
            EXPECT_TRUE(e->isvalid());
            VxStringList names;
            e->variables(names);
            // Only the sum has leaves named x, one more than it has plus signs. The row is
            // recognised by the address of its text.
            EXPECT_EQ(row.text == &sums ? depth + 1 : 0, names.length());
            delete e;
            // The log grows by one entry per question, so for the sum it holds more than a hundred
            // thousand strings.
            asked.clear();
        }
        EXPECT_EQ(3, deleted);
    });
}

TEST(VxExpressionTreeTest, DisplaysADeepChain) {
    // Far fewer levels than above, because the output grows with the square of the depth: 2000
    // levels already take about eight million blanks of indentation.
    const int depth = 2000;
    std::string text;
    for (int i = 0; i < depth; ++i)
        text += "a - ";
    text += "b";
    VxExpression e;
    ASSERT_TRUE(e.parse(VxString(text.c_str()), 0));
    testing::internal::CaptureStdout();
    e.display(0);
    const std::string out = testing::internal::GetCapturedStdout();
    std::string expected;
    // The chain groups to the right, so each level prints its minus and, two blanks deeper, its
    // "a"; the next minus stands at the same indentation as that "a".
    for (int i = 0; i < depth; ++i) {
        expected += std::string(2 * i, ' ') + "-\n";
        expected += std::string(2 * i + 2, ' ') + "a\n";
    }
    // The last "b" is the second operand of the deepest minus and lines up with the last "a", at 2
    // * 1999 + 2 = 4000 blanks.
    expected += std::string(2 * depth, ' ') + "b\n";
    EXPECT_EQ(expected, out);
}

}  // namespace
