#ifndef VX_JOB_VXEVENT_H
#define VX_JOB_VXEVENT_H

#include "core/VxContainer.h"
#include "core/VxList.h"
#include "core/VxPack.h"
#include "core/VxString.h"

class VxFieldTable;

// A named happening ("done") about a subject on the farm (a job, subjob, work item,
// variable, client or host) or a point in time. Callbacks name the events that fire them
// in their trigger expressions, and job dependencies are events, by their full names:
//
//   name-category[-field...]   done-job-render, done-subjob-render-3 ("*": any subjob),
//                              done-work-render-frame-0001, tick-globalrepeat-100-60
//
// Fields are split at every dash, so a label or number holding one does not survive the
// text form (a work id, the last field, keeps its dashes); a subjob event with the unset
// subjob id -1 prints "...--1" and reads back as any subjob. Host events print
// "host-..." but that word names no category when read.
//
// Record: binary fields category 1, label 11, job id 2, subjob id 3, text id 4, name 8,
// extra 7, start 5, interval 6, flag 9, callback 10, pid 12, id 13, in that order; the
// XML form writes the same in the same order. The process group is in memory only.
class VxEvent : public VxPack {
public:
    // Category codes.
    enum {
        JOB = 0,
        SUBJOB = 1,
        WORK = 2,
        NONE = 4,
        VARIABLE = 5,
        CLIENT = 6,
        TIME = 8,
        REPEAT = 16,
        HOST = 32,
        GLOBAL = 128,
        GLOBALTIME = 136,
        GLOBALREPEAT = 152,
    };

    VxEvent();
    VxEvent(int jobid, const VxString& name);                          // a job event
    VxEvent(int jobid, int subid, const VxString& name);               // a subjob event
    VxEvent(int jobid, const VxString& workid, const VxString& name);  // a work event
    explicit VxEvent(const VxString& fullname);
    // Every field but the process group, which starts unset.
    VxEvent(const VxEvent& other);
    VxEvent& operator=(const VxEvent& other) { return copy(other); }
    ~VxEvent() override;

    VxEvent& copy(const VxEvent& other);

    int id() const { return _id; }
    void id(int id) { _id = id; }
    int category() const { return _category; }
    void category(int category) { _category = category; }
    int pid() const { return _pid; }
    void pid(int pid) { _pid = pid; }
    int pgrp() const { return _pgrp; }
    void pgrp(int pgrp) { _pgrp = pgrp; }
    int jobid() const { return _jobid; }
    void jobid(int jobid) { _jobid = jobid; }
    int subid() const { return _subid; }
    void subid(int subid) { _subid = subid; }
    int start() const { return _start; }
    void start(int start) { _start = start; }
    int interval() const { return _interval; }
    void interval(int interval) { _interval = interval; }
    int flag() const { return _flag; }
    void flag(int flag) { _flag = flag; }
    int callback() const { return _callback; }
    void callback(int callback) { _callback = callback; }
    const VxString& name() const { return _name; }
    void name(const VxString& name) { _name = name; }
    const VxString& extra() const { return _extra; }
    void extra(const VxString& extra) { _extra = extra; }
    const VxString& label() const { return _label; }
    void label(const VxString& label) { _label = label; }
    // One text serves as the work id, the variable id and the host id.
    const VxString& workid() const { return _textid; }
    void workid(const VxString& id) { _textid = id; }
    const VxString& varid() const { return _textid; }
    void varid(const VxString& id) { _textid = id; }
    const VxString& hostid() const { return _textid; }
    void hostid(const VxString& id) { _textid = id; }

    // "*" for any subjob (-2), else the number.
    VxString subidstring() const;
    // "*" and the empty text are any subjob (-2); else the number.
    void subidstring(const VxString& text);

    // The category's name ("unknown" for none and for codes without a name).
    VxString categorystring() const;
    // The code of a category name (exact); NONE for any other text.
    static int categorystring(const VxString& text);
    int categorybit() const;
    bool isglobal() const { return _category > 127; }

    VxString fullname() const;
    // Reads a full name into this event: the name, the category and the category's own
    // fields; the other fields keep their values.
    void fullname(const VxString& text);
    // The full name with the job id in place of the label (job, subjob, work and client
    // events); other categories give the name and a dash.
    VxString effectivename() const;
    // True when the second dash-separated field names a category.
    static bool isvalid(const VxString& text);

    // A shard of the owner: -1 for a negative owner id, 0 for n 0.
    int sid(int n) const;

    int type() override;
    VxString typeXML() override;

protected:
    const VxFieldTable& fieldTable() const override;

private:
    int _id;
    int _category;
    int _pid;
    int _pgrp;
    int _jobid;
    int _subid;
    VxString _textid;
    VxString _name;
    VxString _extra;
    int _start;
    int _interval;
    int _flag;
    int _callback;
    VxString _label;
};

VX_CONTAINER(VxEventList, VxList, VxEvent){};

// The shard of an owner id shared by events and callbacks: -1 for a negative owner, else
// the job shard of the owner (vx_job_sid: 0 when n is 0, no n can trap).
int vx_owner_shard(int pid, int n);

#endif
