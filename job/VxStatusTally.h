#ifndef VX_JOB_VXSTATUSTALLY_H
#define VX_JOB_VXSTATUSTALLY_H

#include "core/VxPack.h"
#include "core/VxString.h"

class VxFieldTable;

// Eleven counters of items by status, one per counted status and "unknown" for every
// status without a counter of its own. A job keeps one for its instances and one for its
// work items.
//
// The binary fields, the XML elements and the text form all list the counters in one
// order: running, blocked, complete, pending, suspended, failed, killed, waiting,
// unknown, warning, badlogin; the binary fields are numbered from 0 in that order.
//
// Counters come from peers and from text, so all arithmetic on them wraps at 32 bits
// instead of overflowing.
class VxStatusTally : public VxPack {
public:
    static constexpr int Counters = 11;

    VxStatusTally() { clear(); }
    VxStatusTally(const VxStatusTally& other) : VxPack() { copy(other); }
    VxStatusTally& operator=(const VxStatusTally& other) { return copy(other); }
    VxStatusTally& copy(const VxStatusTally& other);

    VxStatusTally& clear();

    int complete() const { return _complete; }
    int failed() const { return _failed; }
    int killed() const { return _killed; }
    int blocked() const { return _blocked; }
    int waiting() const { return _waiting; }
    int suspended() const { return _suspended; }
    int pending() const { return _pending; }
    int running() const { return _running; }
    int unknown() const { return _unknown; }
    int warning() const { return _warning; }
    int badlogin() const { return _badlogin; }
    void complete(int n) { _complete = n; }
    void failed(int n) { _failed = n; }
    void killed(int n) { _killed = n; }
    void blocked(int n) { _blocked = n; }
    void waiting(int n) { _waiting = n; }
    void suspended(int n) { _suspended = n; }
    void pending(int n) { _pending = n; }
    void running(int n) { _running = n; }
    void unknown(int n) { _unknown = n; }
    void warning(int n) { _warning = n; }
    void badlogin(int n) { _badlogin = n; }

    // Adds every counter of other to the same counter here.
    void add(const VxStatusTally& other);
    // Adds n (negative too) to the counter that counts the status code.
    void add(int status, int n);
    // The counter that counts the status code.
    int get(int status) const;

    int done() const;      // complete + failed + killed + warning
    int active() const;    // blocked + waiting + suspended + pending + running
    int assigned() const;  // waiting + suspended + running
    int total() const;     // all eleven

    // The counters in decimal (negative ones with their sign), one blank between them.
    VxString convert() const;
    // Sets all eleven counters from a text form. Digit runs are read from the start,
    // each after the blanks (spaces only) that precede it, except the first, before which
    // nothing is skipped. Any other byte (a sign, a tab, a letter) ends the reading: the
    // counters not read by then become 0, as do empty runs. A run too long for 32 bits
    // gives INT_MAX.
    void revert(const VxString& text);

    int type() override;
    VxString typeXML() override;

protected:
    const VxFieldTable& fieldTable() const override;

private:
    // The members in the order of the binary fields, the XML elements and the text.
    static int VxStatusTally::*const kOrder[Counters];

    int VxStatusTally::*counter(int status) const;

    int _complete;
    int _failed;
    int _killed;
    int _blocked;
    int _waiting;
    int _suspended;
    int _pending;
    int _running;
    int _unknown;
    int _warning;
    int _badlogin;
};

#endif
