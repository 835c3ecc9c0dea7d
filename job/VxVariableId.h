#ifndef VX_JOB_VXVARIABLEID_H
#define VX_JOB_VXVARIABLEID_H

#include <iosfwd>

#include "core/VxContainer.h"
#include "core/VxList.h"
#include "core/VxPack.h"
#include "core/VxString.h"
#include "job/VxVariable.h"

class VxDebug;
class VxFieldTable;

// Names a variable for reading or deleting it: owner id, class and name. Short form: the
// owner id, then "_" and the name when there is one ("42_frames"); unlike a variable's,
// the full name of an id always carries the owner id ("7-global.x").
class VxVariableId : public VxPack {
public:
    VxVariableId();
    explicit VxVariableId(int pid);
    VxVariableId(int pid, const VxString& name);
    // Owner id and name from the short form.
    explicit VxVariableId(const VxString& text);
    VxVariableId(const VxVariableId& other);
    VxVariableId& operator=(const VxVariableId& other) { return copy(other); }
    VxVariableId& copy(const VxVariableId& other);

    int pid() const { return _pid; }
    int pid(int v) { return _pid = v; }
    int cls() const { return _cls; }
    int cls(int v) { return _cls = v; }
    const VxString& name() const { return _name; }
    void name(const VxString& v) { _name = v; }

    VxString clsstring() const;
    VxVariableId& clsstring(const VxString& text);
    VxString fullname() const;
    void fullname(const VxString& text);
    // The short form.
    VxString value() const;
    // Reads the short form: the leading decimal number before the first "_" is the owner
    // id (0 without one), everything after that "_" the name (empty without one). The
    // class stays.
    void value(const VxString& text);

    int type() override;
    VxString typeXML() override;

protected:
    const VxFieldTable& fieldTable() const override;

private:
    int _pid;
    int _cls;
    VxString _name;
};

VxDebug& operator<<(VxDebug& log, const VxVariableId& id);
std::ostream& operator<<(std::ostream& out, const VxVariableId& id);

VX_CONTAINER(VxVariableIdList, VxList, VxVariableId){};

#endif
