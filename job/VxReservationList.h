#ifndef VX_JOB_VXRESERVATIONLIST_H
#define VX_JOB_VXRESERVATIONLIST_H

#include "core/VxContainer.h"
#include "core/VxList.h"
#include "core/VxString.h"
#include "job/VxReservation.h"

// Reservations in the order a comma list names them.
VX_CONTAINER(VxReservationList, VxList, VxReservation) {
public:
    VxReservationList() = default;

    // Replaces the contents by one reservation per item of a comma list (quotes and
    // braces respected, items trimmed), in text order.
    void revert(const VxString& text);
    // The reservation texts joined by ",".
    VxString convert() const;

    // The texts of the reservations joined by ",", as both reservation containers write
    // them; a null element leaves its item empty.
    static VxString join(const VxBaseList<VxReservation>& reservations);
    // Appends one new reservation per item of the comma list text.
    static void parse(const VxString& text, VxBaseList<VxReservation>& reservations);
};

#endif
