#ifndef VX_JOB_VXCOMMAND_H
#define VX_JOB_VXCOMMAND_H

#include "core/VxPack.h"
#include "core/VxString.h"
#include "core/VxStringList.h"
#include "job/VxCallbackId.h"
#include "job/VxFilter.h"
#include "job/VxJobId.h"
#include "job/VxWorkId.h"

class VxFieldTable;

// The request of every job, work and callback command: what to select (filters, explicit
// job ids, work ids, callback ids, group names) and what to do (the action code). Log,
// history and statistics requests use it as their selector.
//
// Record: binary fields filters 1, jobids 2, workids 3, groups 4 (nested lists),
// restrictions 5 (flag), limit 6, background 7 (flag), action 8, callbackids 9 (nested
// list), every one written every time; XML elements "filter_list", "job_id_list",
// "work_id_list", "group_list", "restrictions", "limit", "background", "action",
// "callback_id_list" in the same order.
class VxCommand : public VxPack {
public:
    VxCommand() : VxCommand(0) {}
    explicit VxCommand(int action) : _restrictions(1), _background(1), _limit(0), _action(action) {}
    VxCommand(const VxCommand& other) : VxCommand() { copy(other); }
    VxCommand& operator=(const VxCommand& other) { return copy(other); }
    // The lists become deep copies of the other's (their old elements deleted), the
    // scalars the other's values.
    VxCommand& copy(const VxCommand& other);

    VxFilterList& filters() { return _filters; }
    const VxFilterList& filters() const { return _filters; }
    VxJobIdList& jobids() { return _jobids; }
    const VxJobIdList& jobids() const { return _jobids; }
    VxWorkIdList& workids() { return _workids; }
    const VxWorkIdList& workids() const { return _workids; }
    VxStringList& groups() { return _groups; }
    const VxStringList& groups() const { return _groups; }
    VxCallbackIdList& callbackids() { return _callbackids; }
    const VxCallbackIdList& callbackids() const { return _callbackids; }

    unsigned char restrictions() const { return _restrictions; }
    unsigned char restrictions(unsigned char flag) { return _restrictions = flag; }
    int limit() const { return _limit; }
    int limit(int limit) { return _limit = limit; }
    unsigned char background() const { return _background; }
    unsigned char background(unsigned char flag) { return _background = flag; }
    int action() const { return _action; }
    int action(int action) { return _action = action; }

    int type() override;
    VxString typeXML() override;

protected:
    const VxFieldTable& fieldTable() const override;

private:
    VxFilterList _filters;
    VxJobIdList _jobids;
    VxWorkIdList _workids;
    VxCallbackIdList _callbackids;
    VxStringList _groups;
    unsigned char _restrictions;
    unsigned char _background;
    int _limit;
    int _action;
};

#endif
