/*
 * Converts between a comma list and reservation objects. The static join() and parse() take a base
 * list, so the hash can share them.
 */
#include "job/VxReservationList.h"

#include "core/VxStringList.h"
#include "expr/VxExpression.h"

VxString VxReservationList::join(const VxBaseList<VxReservation>& reservations) {
    VxString text;
    for (int i = 0; i < reservations.length(); ++i) {
        // The comma depends on the index, not the element, so a null in the middle of three gives
        // two commas in a row.
        if (i > 0) text += ',';
        const VxReservation* r = reservations.get(i);
        if (r != nullptr) text += r->fullname();
    }
    return text;
}

void VxReservationList::parse(const VxString& text, VxBaseList<VxReservation>& reservations) {
    VxStringList pieces;
    VxExpression::split(text, pieces);
    for (int i = 0; i < pieces.length(); ++i) {
        reservations.pushOwned(new VxReservation(*pieces.get(i)));
    }
}

void VxReservationList::revert(const VxString& text) {
    // Needed because parse() only appends.
    clear();
    parse(text, *this);
}

VxString VxReservationList::convert() const { return join(*this); }
