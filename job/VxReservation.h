#ifndef VX_JOB_VXRESERVATION_H
#define VX_JOB_VXRESERVATION_H

#include "core/VxPack.h"
#include "core/VxString.h"
#include "job/VxResourceClass.h"

class VxFieldTable;

// A claim on farm capacity: an amount of one resource, named by class and name, with an
// optional greediness sign and maximum. Jobs carry their reservations and instances their
// allocations as comma lists of reservation texts:
//
//   host.processors=2       two processors of one host
//   host.processors=2+8     at least two, greedily up to eight
//   host.processors=all     every processor of the host (count 1, greediness "*")
//   global.tokens=3         three farm-wide tokens
//   unlimited.seats         a resource nobody counts
//
// Only host reservations read a sign and a maximum from text; the other counted classes
// read the count alone ("global.tokens=3+" is a plain claim of 3).
class VxReservation : public VxPack {
public:
    // Greediness: how a claim grows beyond its count.
    enum Greediness {
        Plain = 0,
        Greedy = -1,  // "+"
        All = -2,     // "*", also written "all"
        Shrink = -3,  // "-"
    };

    VxReservation() : _count(1), _cls(VxResourceClass::Unknown), _maximum(0), _greediness(Plain) {}
    VxReservation(int cls, const VxString& name, int count)
        : _name(name), _count(count), _cls(cls), _maximum(0), _greediness(Plain) {}
    VxReservation(const VxString& text) : VxReservation() { fullname(text); }
    VxReservation(const VxReservation& other) : VxPack() { copy(other); }
    VxReservation& operator=(const VxReservation& other) { return copy(other); }
    VxReservation& copy(const VxReservation& other);

    const VxString& name() const { return _name; }
    void name(const VxString& name) { _name = name; }
    int count() const { return _count; }
    void count(int count) { _count = count; }
    int cls() const { return _cls; }
    void cls(int cls) { _cls = cls; }
    int maximum() const { return _maximum; }
    void maximum(int maximum) { _maximum = maximum; }
    int greediness() const { return _greediness; }
    void greediness(int greediness) { _greediness = greediness; }

    VxString clsstring() const { return VxString(VxResourceClass::word(_cls)); }
    void clsstring(const VxString& word) { _cls = VxResourceClass::code(word); }
    VxString resname() const { return VxResourceClass::fullname(_cls, _name); }
    void resname(const VxString& text) { VxResourceClass::split(text, _cls, _name); }
    bool ishost() const { return VxResourceClass::ishost(_cls); }
    bool isglobal() const { return VxResourceClass::isglobal(_cls); }

    // The reservation text. Counted classes print "=", the count, the greediness sign
    // and the maximum; a maximum without a sign is written after a "?" ("=2?5"), which
    // reads back as the same reservation, where the bare "=25" would read as 25. An
    // unlimited reservation prints its full name alone, an unknown class "=unknown".
    VxString fullname() const;
    // Reads a reservation text (see above). A text without tokens changes nothing; what
    // the text does not say keeps its value.
    void fullname(const VxString& text);

    int type() override;
    VxString typeXML() override;

protected:
    const VxFieldTable& fieldTable() const override;

private:
    VxString _name;
    int _count;
    int _cls;
    int _maximum;
    int _greediness;
};

#endif
