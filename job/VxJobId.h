#ifndef VX_JOB_VXJOBID_H
#define VX_JOB_VXJOBID_H

#include <iosfwd>

#include "core/VxContainer.h"
#include "core/VxHash.h"
#include "core/VxList.h"
#include "core/VxPack.h"
#include "core/VxString.h"

class VxDebug;
class VxFieldTable;

// The remainder of a job id divided by n, with the sign of the id: the farm spreads
// jobs over n places by it. Reckoned in 64 bits; n == 0 gives 0.
int vx_job_sid(int id, int n);

// Reads the two parts of an id text: returns the number before the first separator (as
// VxString::integervalue reads it; the whole text without one) and appends everything
// after the separator, further separators included, to rest.
int vx_id_split(const VxString& text, char separator, VxString& rest);

// Names a job, one instance (subjob) of it, or every instance of it. Text form: the job
// id, then "." and the subjob number when there is one, or ".*" for every subjob.
class VxJobId : public VxPack {
public:
    static constexpr int NoSubjob = -1;
    static constexpr int AnySubjob = -2;

    VxJobId() : _id(-1), _subid(NoSubjob) {}
    VxJobId(int id) : _id(id), _subid(NoSubjob) {}
    VxJobId(int id, int subid) : _id(id), _subid(subid) {}
    VxJobId(const VxString& text) : VxJobId() { value(text); }
    VxJobId(const VxJobId& other) : VxPack(), _id(other._id), _subid(other._subid) {}
    VxJobId& operator=(const VxJobId& other) { return copy(other); }
    VxJobId& copy(const VxJobId& other) {
        _id = other._id;
        _subid = other._subid;
        return *this;
    }

    int id() const { return _id; }
    void id(int id) { _id = id; }
    int subid() const { return _subid; }
    void subid(int subid) { _subid = subid; }
    int sid(int n) const { return vx_job_sid(_id, n); }

    // "12", "12.3", "12.*"; a subjob number below -2 is left out like -1.
    VxString value() const;
    // Reads a text form: the number before the first "." is the id, all after it the
    // subjob ("*" for every subjob; missing or empty for none). Numbers are read as
    // VxString::integervalue reads them: a part without one gives 0.
    void value(const VxString& text);

    int type() override;
    VxString typeXML() override;

protected:
    const VxFieldTable& fieldTable() const override;

private:
    int _id;
    int _subid;
};

VxDebug& operator<<(VxDebug& log, const VxJobId& id);
std::ostream& operator<<(std::ostream& out, const VxJobId& id);

VX_CONTAINER(VxJobIdList, VxList, VxJobId){};
VX_CONTAINER(VxJobIdHash, VxHash, VxJobId){};

#endif
