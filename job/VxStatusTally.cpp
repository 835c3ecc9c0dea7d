/*
 * Counts items by status and moves the counters to and from text. kOrder, an array of pointers to
 * members, drives copying, clearing, summing and both text directions, while counter() picks the
 * single member that add() and get() use for a status code. Sums are formed in unsigned arithmetic
 * and cast back, since signed overflow is undefined in C++.
 */
#include "job/VxStatusTally.h"

#include <climits>
#include <cstdint>

#include "core/VxFieldTable.h"
#include "core/VxTypeCodes.h"
#include "job/VxStatus.h"

namespace {

// Sum of 32-bit counters, wrapping as the counters on the wire do.
int wrapped(uint32_t sum) { return static_cast<int>(sum); }

// Negative values work too: -1 becomes 4294967295, and adding 5 to that wraps to 4.
uint32_t u(int v) { return static_cast<uint32_t>(v); }

}  // namespace

// Position decides which counter a number in a text belongs to, so reordering entries changes the
// meaning of existing texts.
int VxStatusTally::*const VxStatusTally::kOrder[Counters] = {
    &VxStatusTally::_running,   &VxStatusTally::_blocked, &VxStatusTally::_complete, &VxStatusTally::_pending,
    &VxStatusTally::_suspended, &VxStatusTally::_failed,  &VxStatusTally::_killed,   &VxStatusTally::_waiting,
    &VxStatusTally::_unknown,   &VxStatusTally::_warning, &VxStatusTally::_badlogin,
};

VxStatusTally& VxStatusTally::copy(const VxStatusTally& other) {
    for (int VxStatusTally::*c : kOrder)
        this->*c = other.*c;
    return *this;
}

VxStatusTally& VxStatusTally::clear() {
    // The default constructor relies on this loop to initialise the members; a counter missing
    // from kOrder would start with an indeterminate value.
    for (int VxStatusTally::*c : kOrder)
        this->*c = 0;
    return *this;
}

// Returns a pointer to member so that add() can write through it and get() can read. None, Saved,
// Dying, Exiting, Registering, Paused and unnamed codes share _unknown, so get() gives the same
// combined count for each of them.
int VxStatusTally::*VxStatusTally::counter(int status) const {
    switch (status) {
    case VxStatus::Complete: return &VxStatusTally::_complete;
    case VxStatus::Failed: return &VxStatusTally::_failed;
    case VxStatus::Killed: return &VxStatusTally::_killed;
    case VxStatus::Blocked: return &VxStatusTally::_blocked;
    case VxStatus::Waiting: return &VxStatusTally::_waiting;
    case VxStatus::Suspended: return &VxStatusTally::_suspended;
    case VxStatus::Pending: return &VxStatusTally::_pending;
    case VxStatus::Running: return &VxStatusTally::_running;
    case VxStatus::Warning: return &VxStatusTally::_warning;
    case VxStatus::Badlogin: return &VxStatusTally::_badlogin;
    default: return &VxStatusTally::_unknown;
    }
}

void VxStatusTally::add(const VxStatusTally& other) {
    for (int VxStatusTally::*c : kOrder)
        this->*c = wrapped(u(this->*c) + u(other.*c));
}

// There is no floor at 0: taking 1 from an empty counter leaves -1.
void VxStatusTally::add(int status, int n) {
    int VxStatusTally::*c = counter(status);
    this->*c = wrapped(u(this->*c) + u(n));
}

int VxStatusTally::get(int status) const { return this->*counter(status); }

// The unknown and badlogin counters enter neither done() nor active(), so the two need not add up
// to total().
int VxStatusTally::done() const { return wrapped(u(_complete) + u(_failed) + u(_killed) + u(_warning)); }

int VxStatusTally::active() const {
    return wrapped(u(_blocked) + u(_waiting) + u(_suspended) + u(_pending) + u(_running));
}

int VxStatusTally::assigned() const { return wrapped(u(_waiting) + u(_suspended) + u(_running)); }

int VxStatusTally::total() const {
    uint32_t sum = 0;
    for (int VxStatusTally::*c : kOrder)
        sum += u(this->*c);
    return wrapped(sum);
}

VxString VxStatusTally::convert() const {
    VxString text;
    // With 2 running and 1 complete the text is "2 0 1 0 0 0 0 0 0 0 0".
    for (int i = 0; i < Counters; ++i) {
        if (i > 0) text += ' ';
        text += this->*kOrder[i];
    }
    return text;
}

void VxStatusTally::revert(const VxString& text) {
    const char* p = text.value();
    const int n = text.length();
    int at = 0;
    for (int i = 0; i < Counters; ++i) {
        // Blanks are skipped only between numbers, so a leading blank shifts the values: " 3 4"
        // gives running 0, blocked 3 and complete 4.
        if (i > 0)
            while (at < n && p[at] == ' ')
                ++at;
        int64_t v = 0;
        // Once past INT_MAX the value stops growing, which keeps it far inside 64 bits, but the
        // remaining digits are still consumed so that the next counter does not start in the
        // middle of this run.
        for (; at < n && p[at] >= '0' && p[at] <= '9'; ++at)
            if (v <= INT_MAX) v = v * 10 + (p[at] - '0');
        this->*kOrder[i] = v > INT_MAX ? INT_MAX : static_cast<int>(v);
    }
}

int VxStatusTally::type() { return vxtype::VxStatusTally; }

VxString VxStatusTally::typeXML() { return VxString(vxxml::VxStatusTally); }

// Numbered from 0, in text order.
const VxFieldTable& VxStatusTally::fieldTable() const {
    static const VxFieldTable& table = *new VxFieldTable{
        vxfield<&VxStatusTally::_running>(0, "running"),     vxfield<&VxStatusTally::_blocked>(1, "blocked"),
        vxfield<&VxStatusTally::_complete>(2, "complete"),   vxfield<&VxStatusTally::_pending>(3, "pending"),
        vxfield<&VxStatusTally::_suspended>(4, "suspended"), vxfield<&VxStatusTally::_failed>(5, "failed"),
        vxfield<&VxStatusTally::_killed>(6, "killed"),       vxfield<&VxStatusTally::_waiting>(7, "waiting"),
        vxfield<&VxStatusTally::_unknown>(8, "unknown"),     vxfield<&VxStatusTally::_warning>(9, "warning"),
        vxfield<&VxStatusTally::_badlogin>(10, "badlogin"),
    };
    return table;
}
