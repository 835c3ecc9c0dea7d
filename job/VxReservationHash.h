#ifndef VX_JOB_VXRESERVATIONHASH_H
#define VX_JOB_VXRESERVATIONHASH_H

#include "core/VxContainer.h"
#include "core/VxHash.h"
#include "core/VxString.h"
#include "job/VxReservation.h"

// Reservations keyed by full name ("host.processors"): one claim per resource.
VX_CONTAINER(VxReservationHash, VxHash, VxReservation) {
public:
    VxReservationHash() = default;

    // Replaces the contents by the reservations of a comma list, each under its full
    // name; a later item for the same resource replaces an earlier one.
    void revert(const VxString& text);
    // The reservation texts joined by ",", in slot order.
    VxString convert() const;
};

#endif
