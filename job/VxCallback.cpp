/*
 * Holds a callback's members and turns its texts into usable forms: language name to code and
 * back, ready text to a hash, trigger expression to a list of events. The hash and the list are
 * worked out anew from the stored strings on every call, so a change made through a setter shows
 * at once. Copying covers the same ten members that the field table packs.
 */
#include "job/VxCallback.h"

#include "core/VxFieldTable.h"
#include "core/VxStringHash.h"
#include "core/VxStringList.h"
#include "core/VxTypeCodes.h"
#include "expr/VxExpression.h"
#include "job/VxEvent.h"

namespace {

// Names by language code; code 5 (and every code without a name) prints "unknown".
const char* const kLanguages[] = {nullptr, "perl", "python", "tcl",        "vexo",
                                  nullptr, "post", "mail",   "dependency", "auto_wrangling"};
const int kLanguageCount = static_cast<int>(sizeof kLanguages / sizeof kLanguages[0]);

}  // namespace

// The language starts as the library's own "unknown" code, so a callback never carries
// an unset value in its records.
VxCallback::VxCallback() : _pid(-1), _id(-1), _language(UNKNOWN), _count(0), _maximum(-1), _ready(0) {}

VxCallback::VxCallback(const VxCallback& other) : VxCallback() { copy(other); }

VxCallback::~VxCallback() {}

VxCallback& VxCallback::copy(const VxCallback& other) {
    if (this == &other) return *this;
    _pid = other._pid;
    _id = other._id;
    _triggers = other._triggers;
    _lastupdate = other._lastupdate;
    _code = other._code;
    _language = other._language;
    _user = other._user;
    _count = other._count;
    _maximum = other._maximum;
    _ready = other._ready;
    return *this;
}

VxString VxCallback::languagestring() const {
    // The range test must come before the lookup, since the setter accepts any int; codes 0 and 5
    // are in range but have null entries.
    const char* name = (_language >= 0 && _language < kLanguageCount) ? kLanguages[_language] : nullptr;
    return VxString(name ? name : "unknown");
}

void VxCallback::languagestring(const VxString& name) {
    // Set first, so that a name without a match leaves no earlier code behind.
    _language = UNKNOWN;
    for (int code = 0; code < kLanguageCount; ++code) {
        if (kLanguages[code] != nullptr && name == kLanguages[code]) _language = code;
    }
}

// Walks by position: in "a 1 b 0" the first name ends at index 1, its state is the byte at 2 and
// the next name starts at 4. The byte in the state's place is taken whatever it is, even a blank.
// Each step tests i < n, so a text cut off at any point ends the walk cleanly.
void VxCallback::ready(VxStringHash& out) const {
    const char* p = _ready.value();
    const int n = _ready.length();
    int i = 0;
    while (i < n) {
        const int from = i;
        while (i < n && p[i] != ' ')
            ++i;
        VxString* name = new VxString(p + from, i - from);
        if (i < n) ++i;  // the blank after the name
        VxString* state = new VxString();
        if (i < n) state->append(p[i++]);
        if (i < n) ++i;  // the blank after the state
        // A pair that set() refuses still belongs to this method, so both strings are freed.
        if (!out.set(state, name)) {
            delete state;
            delete name;
        }
    }
}

void VxCallback::triggers(VxEventList& out) const {
    VxStringList tokens;
    VxExpression::callbacktokenize(_triggers, tokens);
    // Used as a set: the empty mark only makes get() return non-null for a name already seen, so a
    // repeated event is added once.
    VxStringHash names;
    for (int i = 0; i < tokens.length(); ++i) {
        const VxString& token = *tokens.get(i);
        if (!VxEvent::isvalid(token) || names.get(token) != nullptr) continue;
        VxString* mark = new VxString();
        if (!names.set(mark, token)) delete mark;
    }
    names.forEach([&out](const VxString* name, VxString*) { out.pushOwned(new VxEvent(*name)); });
}

int VxCallback::sid(int n) const { return vx_owner_shard(_pid, n); }

int VxCallback::type() { return vxtype::VxCallback; }

VxString VxCallback::typeXML() { return VxString(vxxml::VxCallback); }

const VxFieldTable& VxCallback::fieldTable() const {
    static const VxFieldTable& table = *new VxFieldTable{
        vxfield<&VxCallback::_id>(1, "id"),
        vxfield<&VxCallback::_pid>(10, "pid"),
        vxfield<&VxCallback::_code>(3, "code"),
        vxfield<&VxCallback::_triggers>(6, "triggers"),
        vxfield<&VxCallback::_language>(2, "language"),
        vxfield<&VxCallback::_maximum>(5, "max"),
        vxfield<&VxCallback::_count>(4, "count"),
        vxfield<&VxCallback::_user>(9, "user"),
        vxfield<&VxCallback::_ready>(8, "ready"),
        vxfield<&VxCallback::_lastupdate>(11, "lastupdate"),
    };
    return table;
}
