#include "net/VxMessageFactory.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "config/VxConfig.h"
#include "config/VxConfigHash.h"
#include "core/VxError.h"
#include "core/VxFile.h"
#include "core/VxHostStats.h"
#include "core/VxHostname.h"
#include "core/VxIntHash.h"
#include "core/VxMacAddress.h"
#include "core/VxOldError.h"
#include "core/VxStringHash.h"
#include "core/VxStringList.h"
#include "core/VxTime.h"
#include "core/VxTypeCodes.h"
#include "expr/VxValue.h"
#include "farm/VxAccess.h"
#include "farm/VxAdminOrder.h"
#include "farm/VxAdminResult.h"
#include "farm/VxBumpCommand.h"
#include "farm/VxDataTable.h"
#include "farm/VxDbField.h"
#include "farm/VxDuty.h"
#include "farm/VxFault.h"
#include "farm/VxGroupAccess.h"
#include "farm/VxHost.h"
#include "farm/VxModifyCommand.h"
#include "farm/VxOperation.h"
#include "farm/VxOption.h"
#include "farm/VxOrder.h"
#include "farm/VxPassword.h"
#include "farm/VxPreference.h"
#include "farm/VxPropertyHash.h"
#include "farm/VxPropertyList.h"
#include "farm/VxQuery.h"
#include "farm/VxRequest.h"
#include "farm/VxResourceHash.h"
#include "farm/VxResourceList.h"
#include "farm/VxResult.h"
#include "farm/VxSupe.h"
#include "farm/VxSync.h"
#include "job/VxAssignment.h"
#include "job/VxCallbackId.h"
#include "job/VxCallbackList.h"
#include "job/VxCommand.h"
#include "job/VxEvent.h"
#include "job/VxField.h"
#include "job/VxFilter.h"
#include "job/VxHistory.h"
#include "job/VxJob.h"
#include "job/VxJobGraph.h"
#include "job/VxJobId.h"
#include "job/VxJobLabelHash.h"
#include "job/VxJobLink.h"
#include "job/VxJobNode.h"
#include "job/VxLog.h"
#include "job/VxLogList.h"
#include "job/VxPost.h"
#include "job/VxReport.h"
#include "job/VxReservationHash.h"
#include "job/VxReservationList.h"
#include "job/VxStatusTally.h"
#include "job/VxSubjob.h"
#include "job/VxSubjobList.h"
#include "job/VxSubscription.h"
#include "job/VxVariable.h"
#include "job/VxVariableHash.h"
#include "job/VxVariableId.h"
#include "job/VxWork.h"
#include "job/VxWorkHash.h"
#include "job/VxWorkId.h"
#include "job/VxWorkList.h"
#include "net/VxDomain.h"
#include "net/VxIntro.h"
#include "tests/support/FieldWalker.h"
#include "tests/support/RecordRoundTrip.h"
#include "tests/support/RecordXML.h"
#include "tests/support/VxPackTestPeer.h"

namespace {

// ---- filling a record: every member of every table a value of its own ----

// Containers are filled down to this depth and left empty below it: a job holds lists of
// jobs, so a full tree would never end.
constexpr int kDeepest = 3;
// Elements per filled container: two show an element dropped or repeated.
constexpr int kElements = 2;

class Filler;

// The fields a class's copies leave as the target had them, by rule: an assignment's copy
// carries neither its work and variable hashes nor its start time. The filler leaves these
// at their defaults, so the copies are checked on every other field.
bool notCopied(VxPack& r, const VxFieldEntry& e) {
    return dynamic_cast<VxAssignment*>(&r) != nullptr && (e.id == 8 || e.id == 10 || e.id == 11);
}

// The containers a record may hold or be, tried in turn (a container has no field table;
// its class is found by a cast, since a configuration list and hash share a type code).
struct ContainerOps {
    // Fills r when it is of the container's class; false when it is not.
    bool (*fill)(VxPack& r, Filler& f, int depth);
    // The record element behind the n-th element field of r (0 from the start), or null.
    VxPack* (*element)(VxPack& r, int n);
};
const std::vector<ContainerOps>& containers();

// Gives each member a value no other member of the record tree has and no fresh record
// holds: numbers count up from the seed, so two fillers with far-apart seeds give every
// member two different values.
class Filler {
public:
    explicit Filler(int seed) : _next(seed) {}

    void value(int& v) { v = 1000 + _step(); }
    void value(char& c) { c = static_cast<char>('A' + _step() % 26); }
    void value(unsigned char& f) { f = static_cast<unsigned char>(1 + _step() % 250); }
    void value(float& v) { v = static_cast<float>(_step()) + 0.25f; }
    void value(long long& v) { v = (1LL << 40) + _step(); }
    void value(VxString& s) {
        s = "text";
        s += _step();
    }
    void value(VxPack& r, int depth = 0) {
        const VxFieldTable& table = VxPackTestPeer::fieldTable(r);
        for (int i = 0; i < table.size(); ++i) {
            const VxFieldEntry& e = table[i];
            if (notCopied(r, e)) continue;
            void* m = e.member(r);
            switch (e.kind) {
            case VxPack::FieldInt: value(*static_cast<int*>(m)); break;
            case VxPack::FieldChar: value(*static_cast<char*>(m)); break;
            case VxPack::FieldString: value(*static_cast<VxString*>(m)); break;
            case VxPack::FieldPack: value(*static_cast<VxPack*>(m), depth + 1); break;
            case VxPack::FieldFloat: value(*static_cast<float*>(m)); break;
            case VxPack::FieldFlag: value(*static_cast<unsigned char*>(m)); break;
            case VxPack::FieldInt64: value(*static_cast<long long*>(m)); break;
            default: ADD_FAILURE() << "unknown value type " << static_cast<int>(e.kind);
            }
        }
        if (table.size() > 0) return;
        for (const ContainerOps& c : containers())
            if (c.fill(r, *this, depth)) return;
        // A record that writes nothing (it lives in memory only) has nothing to carry.
        if (packedBytes(r).size() > 4) ADD_FAILURE() << "no way to fill a record of class " << r.type();
    }

private:
    int _step() { return _next++; }
    int _next;
};

template <class E>
E elementOf(const VxBaseList<E>*);
template <class E>
E elementOf(const VxBaseHash<E>*);
template <class E>
E elementOf(const VxSimpleHash<E>*);

// A new element, filled: a record down its tables, a string or number as it is.
template <class E>
E* filledElement(Filler& f, int depth) {
    E* e = new E();
    if constexpr (std::is_base_of_v<VxPack, E>) {
        f.value(*e, depth);
    } else {
        f.value(*e);
    }
    return e;
}

template <class C>
bool fillContainer(VxPack& r, Filler& f, int depth) {
    C* c = dynamic_cast<C*>(&r);
    if (c == nullptr) return false;
    using E = decltype(elementOf(static_cast<const C*>(nullptr)));
    c->clear();
    if (depth >= kDeepest) return true;
    for (int i = 0; i < kElements; ++i) {
        if constexpr (std::is_base_of_v<VxBaseList<E>, C>) {
            c->pushOwned(filledElement<E>(f, depth + 1));
        } else {
            VxString key;
            f.value(key);
            if constexpr (std::is_base_of_v<VxBaseHash<E>, C>) {
                E* e = filledElement<E>(f, depth + 1);
                if (!c->set(e, key)) delete e;
            } else {
                E e{};
                f.value(e);
                c->set(e, key);
            }
        }
    }
    return true;
}

template <class C>
VxPack* containerElement(VxPack& r, int n) {
    C* c = dynamic_cast<C*>(&r);
    using E = decltype(elementOf(static_cast<const C*>(nullptr)));
    if constexpr (std::is_base_of_v<VxPack, E> && std::is_base_of_v<VxBaseList<E>, C>) {
        if (c == nullptr) return nullptr;
        // Only present elements are written.
        for (int i = 0; i < c->length(); ++i)
            if (c->get(i) != nullptr && n-- == 0) return c->get(i);
    } else if constexpr (std::is_base_of_v<VxPack, E> && std::is_base_of_v<VxBaseHash<E>, C>) {
        if (c == nullptr) return nullptr;
        VxPack* found = nullptr;
        c->forEach([&](VxString*, E* e) {
            if (e != nullptr && n-- == 0) found = e;
        });
        return found;
    }
    return nullptr;
}

template <class C>
ContainerOps container() {
    return {fillContainer<C>, containerElement<C>};
}

const std::vector<ContainerOps>& containers() {
    static const std::vector<ContainerOps> all = {
        container<VxStringList>(),       container<VxStringHash>(),      container<VxIntHash>(),
        container<VxFileList>(),         container<VxMacAddressList>(),  container<VxHostnameList>(),
        container<VxConfigList>(),       container<VxConfigHash>(),      container<VxReservationList>(),
        container<VxReservationHash>(),  container<VxFilterList>(),      container<VxPostList>(),
        container<VxAssignmentList>(),   container<VxCallbackList>(),    container<VxVariableHash>(),
        container<VxSubscriptionList>(), container<VxLogList>(),         container<VxFieldList>(),
        container<VxHistoryList>(),      container<VxVariableList>(),    container<VxVariableIdList>(),
        container<VxJobLabelHash>(),     container<VxJobIdList>(),       container<VxJobIdHash>(),
        container<VxWorkIdList>(),       container<VxJobList>(),         container<VxCallbackIdList>(),
        container<VxWorkHash>(),         container<VxEventList>(),       container<VxWorkList>(),
        container<VxSubjobList>(),       container<VxJobNodeList>(),     container<VxJobLinkList>(),
        container<VxRequestList>(),      container<VxAccessList>(),      container<VxPropertyHash>(),
        container<VxDataTableList>(),    container<VxSupeList>(),        container<VxHostList>(),
        container<VxPasswordList>(),     container<VxDbRow>(),           container<VxDbRows>(),
        container<VxFaultList>(),        container<VxGroupAccessList>(), container<VxOptionList>(),
        container<VxResourceList>(),     container<VxPropertyList>(),    container<VxDutyList>(),
        container<VxResourceHash>(),
    };
    return all;
}

// ---- naming the fields two packed records differ in ----

// The record nested in the field: a table member, or a container's element.
VxPack* nestedRecord(VxPack& r, const PackedField& f, int ordinal) {
    const VxFieldTable& table = VxPackTestPeer::fieldTable(r);
    for (int i = 0; i < table.size(); ++i) {
        const VxFieldEntry& e = table[i];
        if (e.binary && e.id == f.id && e.kind == VxPack::FieldPack &&
            VxFieldTable::classCode(e, r) == f.code)
            return static_cast<VxPack*>(e.member(r));
    }
    for (const ContainerOps& c : containers())
        if (VxPack* element = c.element(r, ordinal)) return element;
    return nullptr;
}

std::string fieldName(VxPack& r, const PackedField& f, int ordinal) {
    const VxFieldTable& table = VxPackTestPeer::fieldTable(r);
    for (int i = 0; i < table.size(); ++i) {
        const VxFieldEntry& e = table[i];
        if (e.binary && e.id == f.id && e.kind == f.type && e.xmlName != nullptr)
            return std::string(e.xmlName) + " (field " + std::to_string(f.id) + ")";
    }
    return "field " + std::to_string(f.id) + " #" + std::to_string(ordinal);
}

// The fields in which the bodies a (of source, whose members name the fields) and b
// differ, each as a path of field names down to the first nested field that differs.
std::string differences(VxPack& source, const std::string& a, const std::string& b, bool packed) {
    bool okA = false, okB = false;
    const std::vector<PackedField> fa = packedFields(a.data(), static_cast<int>(a.size()), okA, packed);
    const std::vector<PackedField> fb = packedFields(b.data(), static_cast<int>(b.size()), okB, packed);
    std::string out;
    for (size_t i = 0; i < fa.size(); ++i) {
        const PackedField& x = fa[i];
        int ordinal = 0;
        for (size_t j = 0; j < i; ++j)
            if (fa[j].id == x.id) ++ordinal;
        const std::string name = fieldName(source, x, ordinal);
        if (i >= fb.size()) return out + name + ": missing from the copy; ";
        const PackedField& y = fb[i];
        if (x.id != y.id || x.type != y.type || x.code != y.code)
            return out + name + ": the copy has field " + std::to_string(y.id) + " there; ";
        if (x.value == y.value) continue;
        VxPack* inner = x.type == VxPack::FieldPack ? nestedRecord(source, x, ordinal) : nullptr;
        if (inner == nullptr) {
            out += name + "; ";
        } else {
            const std::string below = differences(*inner, x.value, y.value, false);
            out += name + " > " + below.substr(0, below.find(';')) + "; ";
        }
    }
    if (fb.size() > fa.size()) out += "the copy has more fields; ";
    if (!okA || !okB) out += "malformed bytes; ";
    return out.empty() ? "the XML form" : out;
}

// ---- the copies ----

// Whether T has a copy(const T&) of its own (returning void, T& or int), or is a
// container (whose storage's copy is deep). A record that only inherits its base's copy
// is copied in part by that, on purpose (a bump from a caller's command, an order from
// another order), and is not checked here.
template <class T, class R, class = void>
struct CopyReturning : std::false_type {};
template <class T, class R>
struct CopyReturning<T, R, std::void_t<decltype(static_cast<R (T::*)(const T&)>(&T::copy))>>
    : std::true_type {};
template <class T, class = void>
struct IsCopyableContainer : std::false_type {};
template <class T>
struct IsCopyableContainer<T, std::void_t<decltype(elementOf(static_cast<const T*>(nullptr))),
                                          decltype(std::declval<T&>().copy(std::declval<const T&>()))>>
    : std::true_type {};
template <class T>
constexpr bool kHasCopy = CopyReturning<T, void>::value || CopyReturning<T, T&>::value ||
                          CopyReturning<T, int>::value || IsCopyableContainer<T>::value;

struct Forms {
    std::string bytes;
    std::string xml;
};

Forms forms(VxPack& r) { return {packedBytes(r), xmlText(r)}; }

// The ways T can be copied, each applied to source; the targets of assignment and copy
// start filled with other values, so a member a copy leaves behind shows.
template <class T>
std::vector<std::pair<const char*, std::unique_ptr<T>>> copiesOf(const T& source) {
    std::vector<std::pair<const char*, std::unique_ptr<T>>> out;
    if constexpr (std::is_copy_constructible_v<T>) out.emplace_back("copy constructor", new T(source));
    if constexpr (std::is_copy_assignable_v<T>) {
        auto target = std::make_unique<T>();
        Filler(50000).value(*target);
        *target = source;
        out.emplace_back("assignment", std::move(target));
    }
    if constexpr (kHasCopy<T>) {
        auto target = std::make_unique<T>();
        Filler(50000).value(*target);
        target->copy(source);
        out.emplace_back("copy", std::move(target));
    }
    return out;
}

template <class T>
void checkCopies(const char* name) {
    SCOPED_TRACE(name);
    T source;
    T fresh;
    Filler(1).value(source);
    const Forms expected = forms(source);
    ASSERT_NE(expected.bytes, packedBytes(fresh)) << "the filler set nothing";
    auto copies = copiesOf(source);
    std::vector<T*> right;
    for (auto& [how, copy] : copies) {
        const Forms got = forms(*copy);
        if (got.bytes == expected.bytes && got.xml == expected.xml) {
            right.push_back(copy.get());
        } else {
            ADD_FAILURE() << name << " " << how << " differs in "
                          << differences(source, expected.bytes, got.bytes, true);
        }
    }
    // Deep copies: changing every member of the source leaves the copies as they were.
    Filler(90000).value(source);
    for (T* copy : right)
        EXPECT_TRUE(packedBytes(*copy) == expected.bytes) << name << " copy shares with its source";
}

struct Row {
    int number;
    void (*check)(const char* name);
    const char* name;
};

#define VX_COPY_ROW(T) \
    Row { vxtype::T, checkCopies<T>, #T }

// Every class of the factory, by its type code.
const Row rows[] = {
    VX_COPY_ROW(VxJob),           VX_COPY_ROW(VxSubjob),
    VX_COPY_ROW(VxJobList),       VX_COPY_ROW(VxWork),
    VX_COPY_ROW(VxWorkList),      VX_COPY_ROW(VxEvent),
    VX_COPY_ROW(VxEventList),     VX_COPY_ROW(VxJobIdList),
    VX_COPY_ROW(VxJobId),         VX_COPY_ROW(VxStatusTally),
    VX_COPY_ROW(VxHistory),       VX_COPY_ROW(VxHistoryList),
    VX_COPY_ROW(VxLog),           VX_COPY_ROW(VxLogList),
    VX_COPY_ROW(VxReport),        VX_COPY_ROW(VxCallbackList),
    VX_COPY_ROW(VxWorkId),        VX_COPY_ROW(VxVariable),
    VX_COPY_ROW(VxVariableList),  VX_COPY_ROW(VxVariableId),
    VX_COPY_ROW(VxPost),          VX_COPY_ROW(VxPostList),
    VX_COPY_ROW(VxSubscription),  VX_COPY_ROW(VxSubscriptionList),
    VX_COPY_ROW(VxCallbackId),    VX_COPY_ROW(VxTime),
    VX_COPY_ROW(VxConfig),        VX_COPY_ROW(VxConfigList),
    VX_COPY_ROW(VxOldError),      VX_COPY_ROW(VxStringList),
    VX_COPY_ROW(VxStringHash),    VX_COPY_ROW(VxFile),
    VX_COPY_ROW(VxFileList),      VX_COPY_ROW(VxError),
    VX_COPY_ROW(VxIntHash),       VX_COPY_ROW(VxValue),
    VX_COPY_ROW(VxMacAddress),    VX_COPY_ROW(VxIntro),
    VX_COPY_ROW(VxDomain),        VX_COPY_ROW(VxHost),
    VX_COPY_ROW(VxHostList),      VX_COPY_ROW(VxHostname),
    VX_COPY_ROW(VxHostnameList),  VX_COPY_ROW(VxHostStats),
    VX_COPY_ROW(VxResourceList),  VX_COPY_ROW(VxReservationList),
    VX_COPY_ROW(VxResourceHash),  VX_COPY_ROW(VxRequest),
    VX_COPY_ROW(VxRequestList),   VX_COPY_ROW(VxPropertyList),
    VX_COPY_ROW(VxPropertyHash),  VX_COPY_ROW(VxAccess),
    VX_COPY_ROW(VxAccessList),    VX_COPY_ROW(VxFilterList),
    VX_COPY_ROW(VxQuery),         VX_COPY_ROW(VxCommand),
    VX_COPY_ROW(VxModifyCommand), VX_COPY_ROW(VxBumpCommand),
    VX_COPY_ROW(VxOperation),     VX_COPY_ROW(VxResult),
    VX_COPY_ROW(VxDutyList),      VX_COPY_ROW(VxOrder),
    VX_COPY_ROW(VxAdminOrder),    VX_COPY_ROW(VxAdminResult),
    VX_COPY_ROW(VxWorkIdList),    VX_COPY_ROW(VxCallbackIdList),
    VX_COPY_ROW(VxAssignment),    VX_COPY_ROW(VxAssignmentList),
    VX_COPY_ROW(VxDataTable),     VX_COPY_ROW(VxDataTableList),
    VX_COPY_ROW(VxOptionList),    VX_COPY_ROW(VxDbField),
    VX_COPY_ROW(VxDbRow),         VX_COPY_ROW(VxDbRows),
    VX_COPY_ROW(VxPreference),    VX_COPY_ROW(VxSync),
    VX_COPY_ROW(VxSupe),          VX_COPY_ROW(VxSupeList),
    VX_COPY_ROW(VxJobGraph),
};

// Every copy of every class the factory makes carries every field of both forms: the
// source has a value of its own in each member of its tables, down through its nested
// records and containers, and each copy packs to the same bytes and the same XML.
TEST(VxMessageFactory, EveryCopyCarriesEveryField) {
    std::set<int> covered;
    for (const Row& row : rows) {
        covered.insert(row.number);
        row.check(row.name);
    }
    const std::vector<int> numbers = vxfactory::numbers();
    EXPECT_EQ(covered, std::set<int>(numbers.begin(), numbers.end())) << "a class of the factory has no row";
}

}  // namespace
