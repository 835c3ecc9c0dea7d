#ifndef VX_JOB_VXWORKLIST_H
#define VX_JOB_VXWORKLIST_H

#include "core/VxContainer.h"
#include "core/VxList.h"
#include "job/VxStatus.h"
#include "job/VxStatusTally.h"
#include "job/VxWork.h"

// A job's agenda, in order. Beside the items the list keeps an aggregate status and
// tally of its own, in memory only: neither record form carries them, so decoding a list
// leaves them as they were. Assignment copies the items deeply, then status and tally.
VX_CONTAINER(VxWorkList, VxList, VxWork) {
public:
    VxWorkList() = default;
    VxWorkList& operator=(const VxWorkList& other) {
        assign(other);
        _status = other._status;
        _tally = other._tally;
        return *this;
    }

    const VxStatus& status() const { return _status; }
    void status(const VxStatus& status) { _status = status; }
    const VxStatusTally& tally() const { return _tally; }
    void tally(const VxStatusTally& tally) { _tally = tally; }

private:
    VxStatus _status;
    VxStatusTally _tally;
};

#endif
