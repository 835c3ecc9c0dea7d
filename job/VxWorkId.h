#ifndef VX_JOB_VXWORKID_H
#define VX_JOB_VXWORKID_H

#include <iosfwd>

#include "core/VxContainer.h"
#include "core/VxList.h"
#include "core/VxPack.h"
#include "core/VxString.h"

class VxDebug;
class VxFieldTable;

// Names a work (agenda) item: the owning job's id and the item's name, and optionally
// the item's own id number, which is not part of the text form "12:frame7".
class VxWorkId : public VxPack {
public:
    VxWorkId() : _id(-1), _workid(-1) {}
    VxWorkId(int id) : _id(id), _workid(-1) {}
    VxWorkId(int id, const VxString& name) : _id(id), _name(name), _workid(-1) {}
    VxWorkId(const VxString& text) : VxWorkId() { value(text); }
    VxWorkId(const VxWorkId& other) : VxPack(), _id(other._id), _name(other._name), _workid(other._workid) {}
    VxWorkId& operator=(const VxWorkId& other) { return copy(other); }
    VxWorkId& copy(const VxWorkId& other) {
        _id = other._id;
        _name = other._name;
        _workid = other._workid;
        return *this;
    }

    int id() const { return _id; }
    void id(int id) { _id = id; }
    const VxString& name() const { return _name; }
    void name(const VxString& name) { _name = name; }
    int workid() const { return _workid; }
    void workid(int workid) { _workid = workid; }

    // The job id, then ":" and the name when the name is not empty.
    VxString value() const;
    // The number before the first ":" is the job id (read as VxString::integervalue
    // reads it), everything after it the name, further colons included. The item's id
    // number keeps its value.
    void value(const VxString& text);

    int type() override;
    VxString typeXML() override;

protected:
    const VxFieldTable& fieldTable() const override;

private:
    int _id;
    VxString _name;
    int _workid;
};

VxDebug& operator<<(VxDebug& log, const VxWorkId& id);
std::ostream& operator<<(std::ostream& out, const VxWorkId& id);

VX_CONTAINER(VxWorkIdList, VxList, VxWorkId){};

#endif
