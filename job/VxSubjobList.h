#ifndef VX_JOB_VXSUBJOBLIST_H
#define VX_JOB_VXSUBJOBLIST_H

#include "core/VxContainer.h"
#include "core/VxList.h"
#include "job/VxStatus.h"
#include "job/VxStatusTally.h"
#include "job/VxSubjob.h"

// A job's instances, in order. Beside them the list keeps an aggregate status and tally
// of its own, in memory only: neither record form carries them, so decoding a list leaves
// them as they were. The list is not copied as a whole.
VX_CONTAINER(VxSubjobList, VxList, VxSubjob) {
public:
    VxSubjobList() = default;

    const VxStatus& status() const { return _status; }
    void status(const VxStatus& status) { _status = status; }
    const VxStatusTally& tally() const { return _tally; }
    void tally(const VxStatusTally& tally) { _tally = tally; }

private:
    VxStatus _status;
    VxStatusTally _tally;
};

#endif
