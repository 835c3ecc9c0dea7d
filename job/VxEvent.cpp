/*
 * Turns events into dash-separated text and back, and describes their fields for packing. One
 * table of categories serves the conversions in both directions, so the word written for a
 * category and the word recognised for it stay the same. Reading walks the text once, field by
 * field, and the category found in the second field decides how the rest is taken. Text carries
 * the label, not the job id; the short form made for matching by job puts the id in that place.
 */
#include "job/VxEvent.h"

#include "core/VxFieldTable.h"
#include "core/VxTypeCodes.h"
#include "job/VxJobId.h"

namespace {

// The bit is a numbering of its own, not the code: VARIABLE has code 5 but bit 32, while 32 as a
// code is HOST.
struct Category {
    int code;
    const char* name;
    int bit;
};

// The categories a full name can carry. Host events (32) print "host-..." but have no
// row: their word reads back as no category.
const Category kCategories[] = {
    {VxEvent::JOB, "job", 1},
    {VxEvent::SUBJOB, "subjob", 2},
    {VxEvent::WORK, "work", 4},
    {VxEvent::VARIABLE, "variable", 32},
    {VxEvent::CLIENT, "client", 64},
    {VxEvent::TIME, "time", 128},
    {VxEvent::REPEAT, "repeat", 256},
    {VxEvent::GLOBAL, "global", 1024},
    {VxEvent::GLOBALTIME, "globaltime", 2048},
    {VxEvent::GLOBALREPEAT, "globalrepeat", 4096},
};

// Gives null for NONE, HOST and any other code without a row, so callers must test the result
// before using it.
const Category* byCode(int code) {
    for (const Category& c : kCategories)
        if (c.code == code) return &c;
    return nullptr;
}

// Reads the dash-separated fields of a full name one at a time.
struct Fields {
    const char* p;
    int n;
    int i = 0;

    // Keeps a pointer into the text instead of a copy, so the text must outlive the reader and
    // stay unchanged meanwhile.
    explicit Fields(const VxString& text) : p(text.value()), n(text.length()) {}

    // The next field (empty past the end); the position moves past its dash.
    VxString next() {
        // In "done-job-render" the calls give "done" (position then 5), "job" (9) and "render"
        // (15, the end); each later call gives an empty field. A missing field and an empty one
        // therefore look the same to the caller.
        const int from = i < n ? i : n;
        while (i < n && p[i] != '-')
            ++i;
        VxString field(p + from, i - from);
        if (i < n) ++i;
        return field;
    }
    // Everything after the position, dashes included.
    VxString rest() const { return i < n ? VxString(p + i, n - i) : VxString(); }
};

}  // namespace

// The sign is tested first, so a negative owner gives -1 whatever n is.
int vx_owner_shard(int pid, int n) { return pid < 0 ? -1 : vx_job_sid(pid, n); }

// The other constructors delegate here, so a field they do not set still holds a defined value. A
// subjob id of -1 means unset, which differs from -2, any subjob.
VxEvent::VxEvent()
    : _id(0),
      _category(NONE),
      _pid(-1),
      _pgrp(-1),
      _jobid(-1),
      _subid(-1),
      _start(0),
      _interval(-1),
      _flag(0),
      _callback(-1) {}

VxEvent::VxEvent(int jobid, const VxString& name) : VxEvent() {
    _category = JOB;
    _jobid = jobid;
    _name = name;
}

VxEvent::VxEvent(int jobid, int subid, const VxString& name) : VxEvent() {
    _category = SUBJOB;
    _jobid = jobid;
    _subid = subid;
    _name = name;
}

VxEvent::VxEvent(int jobid, const VxString& workid, const VxString& name) : VxEvent() {
    _category = WORK;
    _jobid = jobid;
    _textid = workid;
    _name = name;
}

VxEvent::VxEvent(const VxString& fullname) : VxEvent() { this->fullname(fullname); }

// The defaults must come first: copy() skips the process group, which would otherwise be left
// undefined.
VxEvent::VxEvent(const VxEvent& other) : VxEvent() { copy(other); }

VxEvent::~VxEvent() {}

// On assignment the target keeps the process group it already had.
VxEvent& VxEvent::copy(const VxEvent& other) {
    if (this == &other) return *this;
    _id = other._id;
    _category = other._category;
    _pid = other._pid;
    _jobid = other._jobid;
    _subid = other._subid;
    _textid = other._textid;
    _name = other._name;
    _extra = other._extra;
    _start = other._start;
    _interval = other._interval;
    _flag = other._flag;
    _callback = other._callback;
    _label = other._label;
    return *this;
}

VxString VxEvent::subidstring() const { return _subid == -2 ? VxString("*") : VxString(_subid); }

// Since an empty field means any subjob, "done-subjob-render" reads the same as
// "done-subjob-render-*".
void VxEvent::subidstring(const VxString& text) {
    _subid = (text.length() == 0 || text == "*") ? -2 : text.integervalue();
}

VxString VxEvent::categorystring() const {
    const Category* c = byCode(_category);
    return VxString(c ? c->name : "unknown");
}

int VxEvent::categorystring(const VxString& text) {
    for (const Category& c : kCategories)
        if (text == c.name) return c.code;
    return NONE;
}

// An event whose category has no row gives 0, so it sets no bit.
int VxEvent::categorybit() const {
    const Category* c = byCode(_category);
    return c ? c->bit : 0;
}

// A category without a case, such as NONE, leaves just the name and its dash: "done-".
VxString VxEvent::fullname() const {
    VxString out(_name);
    out += '-';
    switch (_category) {
    case JOB: out += "job-", out += _label; break;
    case SUBJOB: out += "subjob-", out += _label, out += '-', out += subidstring(); break;
    case WORK: out += "work-", out += _label, out += '-', out += _textid; break;
    case VARIABLE: out += "variable-", out += _label, out += '-', out += _textid; break;
    case CLIENT: out += "client-", out += _label; break;
    case TIME: out += "time-", out += _label, out += '-', out += _start; break;
    case REPEAT:
        out += "repeat-", out += _label, out += '-', out += _start, out += '-', out += _interval;
        break;
    case HOST: out += "host-", out += _label, out += '-', out += _textid; break;
    case GLOBAL: out += "global"; break;
    case GLOBALTIME: out += "globaltime-", out += _start; break;
    case GLOBALREPEAT: out += "globalrepeat-", out += _start, out += '-', out += _interval; break;
    default: break;
    }
    return out;
}

// The calls to next() must follow the order in which fullname() writes the fields.
// "tick-globalrepeat-100-60" gives name "tick", start 100 and interval 60. The name and category
// are replaced even when the word is unknown, and the job id is left as it was.
void VxEvent::fullname(const VxString& text) {
    Fields f(text);
    _name = f.next();
    _category = categorystring(f.next());
    switch (_category) {
    case JOB:
    case CLIENT: _label = f.next(); break;
    case SUBJOB:
        _label = f.next();
        subidstring(f.next());
        break;
    case WORK:
        _label = f.next();
        _textid = f.rest();  // a work id may hold dashes
        break;
    case VARIABLE:
        _label = f.next();
        _textid = f.next();
        break;
    case TIME:
        _label = f.next();
        _start = f.next().integervalue();
        break;
    case REPEAT:
        _label = f.next();
        _start = f.next().integervalue();
        _interval = f.next().integervalue();
        break;
    case GLOBALTIME: _start = f.next().integervalue(); break;
    case GLOBALREPEAT:
        _start = f.next().integervalue();
        _interval = f.next().integervalue();
        break;
    default: break;
    }
}

// For job 42 labelled "render", fullname() gives "done-job-render" and this gives "done-job-42".
VxString VxEvent::effectivename() const {
    VxString out(_name);
    out += '-';
    switch (_category) {
    case JOB: out += "job-", out += _jobid; break;
    case SUBJOB: out += "subjob-", out += _jobid, out += '-', out += subidstring(); break;
    case WORK: out += "work-", out += _jobid, out += '-', out += _textid; break;
    case CLIENT: out += "client-", out += _jobid; break;
    default: break;
    }
    return out;
}

// Only the category word is checked: "done-job" passes without a label, while "done" fails because
// its second field is empty.
bool VxEvent::isvalid(const VxString& text) {
    Fields f(text);
    f.next();
    return categorystring(f.next()) != NONE;
}

int VxEvent::sid(int n) const { return vx_owner_shard(_pid, n); }

int VxEvent::type() { return vxtype::VxEvent; }

VxString VxEvent::typeXML() { return VxString(vxxml::VxEvent); }

// The table is built once, on the first call, and never deleted, so it stays usable while other
// statics are destroyed at exit.
const VxFieldTable& VxEvent::fieldTable() const {
    static const VxFieldTable& table = *new VxFieldTable{
        vxfield<&VxEvent::_category>(1, "category"),
        vxfield<&VxEvent::_label>(11, "label"),
        vxfield<&VxEvent::_jobid>(2, "job_id"),
        vxfield<&VxEvent::_subid>(3, "sub_id"),
        vxfield<&VxEvent::_textid>(4, "text_id"),
        vxfield<&VxEvent::_name>(8, "name"),
        vxfield<&VxEvent::_extra>(7, "extra"),
        vxfield<&VxEvent::_start>(5, "start"),
        vxfield<&VxEvent::_interval>(6, "interval"),
        vxfield<&VxEvent::_flag>(9, "flag"),
        vxfield<&VxEvent::_callback>(10, "callback"),
        vxfield<&VxEvent::_pid>(12, "pid"),
        vxfield<&VxEvent::_id>(13, "id"),
    };
    return table;
}
