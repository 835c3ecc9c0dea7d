#ifndef VX_FARM_VXADMINRESULT_H
#define VX_FARM_VXADMINRESULT_H

#include "core/VxStringList.h"
#include "farm/VxResult.h"

class VxFieldTable;

// The answer to a generic administration order: a result that also names users.
//
// Record: the result's six fields, then the user list as a second field 5 (the host names
// carry class code 64, the users 55; each is read into its own member, in whichever order
// they come); XML: the result's elements, then "user_list". It is not copied as a whole:
// VxResult::steal moves its result part, the user list is moved by itself.
class VxAdminResult : public VxResult {
public:
    VxAdminResult() = default;
    VxAdminResult(const VxAdminResult&) = delete;
    VxAdminResult& operator=(const VxAdminResult&) = delete;
    ~VxAdminResult() override;

    VxStringList& userlist() { return _userlist; }
    const VxStringList& userlist() const { return _userlist; }

    int type() override;
    VxString typeXML() override;

protected:
    const VxFieldTable& fieldTable() const override;

private:
    VxStringList _userlist;
};

#endif
