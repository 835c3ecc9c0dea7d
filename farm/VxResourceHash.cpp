/*
 * Loads a keyed table of resources from a comma list and measures reservation texts against it.
 * Loading parses into a temporary list and then files the items by key. The four reservation
 * methods share one walk, each(), and differ in the test they pass and in how they treat a missing
 * resource.
 */
#include "farm/VxResourceHash.h"

#include "core/VxBaseList.h"
#include "farm/VxFarmText.h"
#include "farm/VxResourceList.h"
#include "job/VxReservationList.h"

void VxResourceHash::revert(const VxString& text) {
    // Without this, resources that the new text does not name would stay beside the new ones.
    clear();
    VxBaseList<VxResource> parsed;
    VxResourceList::parse(text, parsed);
    VxFarmText::store(*this, parsed);
}

VxString VxResourceHash::convert() const {
    return VxFarmText::joinvalues<VxResourceHash, VxResource>(*this, VxResourceList::join);
}

VxString VxResourceHash::simpleconvert() const {
    return VxFarmText::joinvalues<VxResourceHash, VxResource>(*this, VxResourceList::simplejoin);
}

namespace {

// Runs apply(resource, reservation) for each reservation of the text in order, resource
// being the one stored under the reservation's full name (null when missing), until
// apply returns false; returns whether it never did.
template <class Hash, class Apply>
bool each(Hash& hash, const VxString& text, Apply apply) {
    // Hash is deduced const for works() and check() and non-const for accept() and release(), so
    // one walk serves both pairs. An empty list skips the loop and gives true.
    VxReservationList list;
    list.revert(text);
    for (int i = 0; i < list.length(); ++i) {
        const VxReservation* r = list.get(i);
        if (!apply(hash.get(r->resname()), *r)) return false;
    }
    return true;
}

}  // namespace

bool VxResourceHash::works(const VxString& reservations) const {
    return each(*this, reservations,
                [](const VxResource* s, const VxReservation& r) { return s != nullptr && s->works(r); });
}

bool VxResourceHash::check(const VxString& reservations) const {
    return each(*this, reservations,
                [](const VxResource* s, const VxReservation& r) { return s != nullptr && s->check(r); });
}

// A missing resource counts as success here, so the walk goes on to the next reservation; in
// works() and check() it ends the walk with false.
int VxResourceHash::accept(const VxString& reservations) {
    each(*this, reservations,
         [](VxResource* s, const VxReservation& r) { return s == nullptr || s->accept(r); });
    return 1;
}

int VxResourceHash::release(const VxString& reservations) {
    each(*this, reservations,
         [](VxResource* s, const VxReservation& r) { return s == nullptr || s->release(r); });
    return 1;
}

void VxResourceHash::reset() {
    VxBaseList<VxResource> lent;
    values(lent);
    for (int i = 0; i < lent.length(); ++i)
        if (VxResource* r = lent.get(i)) r->clear();
    // The hash still owns these resources. The list must let go of its borrowed pointers before it
    // is destroyed, or it would delete them.
    lent.release();
}
