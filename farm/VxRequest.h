/*
 * Pairs a subjob with one reservation it asks for, plus a flag for whether the request was met,
 * and declares an ordered list of such requests.
 */
#ifndef VX_FARM_VXREQUEST_H
#define VX_FARM_VXREQUEST_H

#include "core/VxContainer.h"
#include "core/VxList.h"
#include "core/VxPack.h"
#include "job/VxReservation.h"
#include "job/VxSubjob.h"

class VxFieldTable;

// A subjob's request for one reservation. Whether it was met is known in memory only;
// neither record form carries it.
class VxRequest : public VxPack {
public:
    // A fresh request starts as unmet, and decoding a record into it leaves the flag at 0, since
    // the field table has no entry for it.
    VxRequest() : _satisfied(0) {}
    // _satisfied has no value until copy() assigns it.
    VxRequest(const VxRequest& other) : VxPack() { copy(other); }
    VxRequest& operator=(const VxRequest& other) { return copy(other); }
    VxRequest& copy(const VxRequest& other);

    const VxSubjob& subjob() const { return _subjob; }
    void subjob(const VxSubjob& subjob) { _subjob = subjob; }
    const VxReservation& reservation() const { return _reservation; }
    void reservation(const VxReservation& reservation) { _reservation = reservation; }
    unsigned char satisfied() const { return _satisfied; }
    void satisfied(unsigned char satisfied) { _satisfied = satisfied; }

    int type() override;
    VxString typeXML() override;

protected:
    const VxFieldTable& fieldTable() const override;

private:
    VxSubjob _subjob;
    VxReservation _reservation;
    unsigned char _satisfied;
};

// Requests in order.
VX_CONTAINER(VxRequestList, VxList, VxRequest) {
public:
    VxRequestList() = default;
};

#endif
