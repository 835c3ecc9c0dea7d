#ifndef VX_JOB_VXVARIABLE_H
#define VX_JOB_VXVARIABLE_H

#include <iosfwd>

#include "core/VxContainer.h"
#include "core/VxList.h"
#include "core/VxPack.h"
#include "core/VxString.h"
#include "core/VxTime.h"

class VxDebug;
class VxFieldTable;

// Classes of variables, shared by variables and their ids. The class sets the scope: a
// job variable belongs to the job named by its owner id, a global one to the whole farm
// (the supervisor keeps both); host and scoped variables belong to a worker.
enum VxVariableClass {
    VX_VARIABLE_UNKNOWN = 0,
    VX_VARIABLE_JOB = 1,
    VX_VARIABLE_GLOBAL = 2,
    VX_VARIABLE_HOST = 256,
    VX_VARIABLE_SCOPED = 257,
};

// The name of a class code: "job", "global", "host", "scoped", any other code "unknown".
const char* vx_variable_cls_name(int cls);
// The class code of a name, matched whole and case-sensitively; 0 for any other text.
int vx_variable_cls_code(const VxString& name);
// Reads a full name, "12-job.frames" or "global.frames": a leading decimal owner id and
// "-" (or ".") when there is one, then the class name up to the next ".", then the name,
// which runs to the end and may hold dots and dashes. The owner id is set only when the
// text starts with one: a negative id does not read back, its "-" ends the first part.
void vx_variable_read_fullname(const VxString& text, int& pid, int& cls, VxString& name);

// A named text value that jobs and their instances share through the farm, with the
// time of its last update. Full name: the owner id and "-" (left out for a global
// variable), the class name, ".", the name.
class VxVariable : public VxPack {
public:
    VxVariable();
    explicit VxVariable(int pid);
    // A variable holding value (not named by it).
    explicit VxVariable(const VxString& value);
    VxVariable(const VxVariable& other);
    VxVariable& operator=(const VxVariable& other) { return copy(other); }
    VxVariable& copy(const VxVariable& other);

    int pid() const { return _pid; }
    int pid(int v) { return _pid = v; }
    int cls() const { return _cls; }
    int cls(int v) { return _cls = v; }
    const VxString& name() const { return _name; }
    void name(const VxString& v) { _name = v; }
    void name(const char* bytes, int length) { _name.copy(bytes, length); }
    const VxString& value() const { return _value; }
    void value(const VxString& v) { _value = v; }
    void value(const char* bytes, int length) { _value.copy(bytes, length); }
    const VxTime& lastupdate() const { return _lastupdate; }
    void lastupdate(const VxTime& v) { _lastupdate = v; }

    VxString clsstring() const;
    VxVariable& clsstring(const VxString& text);
    VxString fullname() const;
    void fullname(const VxString& text);

    int type() override;
    VxString typeXML() override;

protected:
    const VxFieldTable& fieldTable() const override;

private:
    int _pid;
    int _cls;
    VxString _name;
    VxString _value;
    VxTime _lastupdate;
};

// Writes the variable's value, nothing else.
std::ostream& operator<<(std::ostream& out, const VxVariable& variable);

VX_CONTAINER(VxVariableList, VxList, VxVariable){};

#endif
