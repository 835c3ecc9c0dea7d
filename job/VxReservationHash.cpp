/*
 * Fills the hash from a comma list and writes it back, leaving the list syntax to
 * VxReservationList.
 */
#include "job/VxReservationHash.h"

#include "core/VxBaseList.h"
#include "job/VxReservationList.h"

void VxReservationHash::revert(const VxString& text) {
    clear();
    VxBaseList<VxReservation> parsed;
    VxReservationList::parse(text, parsed);
    while (parsed.length() > 0) {
        VxReservation* r = parsed.shift();
        if (!set(r, r->resname())) delete r;
    }
}

VxString VxReservationHash::convert() const {
    VxBaseList<VxReservation> lent;
    values(lent);
    VxString text = VxReservationList::join(lent);
    // The reservations still belong to the hash, so the list must let go of them before it is
    // destroyed.
    lent.release();
    return text;
}
