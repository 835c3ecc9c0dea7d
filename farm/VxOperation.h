#ifndef VX_FARM_VXOPERATION_H
#define VX_FARM_VXOPERATION_H

#include "core/VxPack.h"
#include "job/VxFilter.h"
#include "job/VxJobId.h"
#include "job/VxVariableId.h"

class VxFieldTable;

// A selection of variables: filters, job ids and variable ids, with a restrictions flag
// and a limit, the shape of a command over variables.
//
// Record: binary fields filters 1, job ids 3, variable ids 2 (nested lists, in that
// order), restrictions 5 (flag), limit 6; there is no field 4. XML elements
// "filter_list", "job_id_list", "variable_id_list", "restrictions", "limit".
class VxOperation : public VxPack {
public:
    VxOperation() : _restrictions(1), _limit(0) {}
    VxOperation(const VxOperation& other) : VxOperation() { copy(other); }
    VxOperation& operator=(const VxOperation& other) { return copy(other); }
    // Deep copies of the three lists, each replacing this operation's, then restrictions
    // and limit.
    VxOperation& copy(const VxOperation& other);

    VxFilterList& filters() { return _filters; }
    const VxFilterList& filters() const { return _filters; }
    VxJobIdList& jobids() { return _jobids; }
    const VxJobIdList& jobids() const { return _jobids; }
    VxVariableIdList& variableids() { return _variableids; }
    const VxVariableIdList& variableids() const { return _variableids; }
    unsigned char restrictions() const { return _restrictions; }
    unsigned char restrictions(unsigned char flag) { return _restrictions = flag; }
    int limit() const { return _limit; }
    int limit(int limit) { return _limit = limit; }

    int type() override;
    VxString typeXML() override;

protected:
    const VxFieldTable& fieldTable() const override;

private:
    VxFilterList _filters;
    VxJobIdList _jobids;
    VxVariableIdList _variableids;
    unsigned char _restrictions;
    int _limit;
};

#endif
