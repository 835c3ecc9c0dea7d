#ifndef VX_TESTS_SUPPORT_SYNCFIXTURES_H
#define VX_TESTS_SUPPORT_SYNCFIXTURES_H

#include "config/VxConfig.h"
#include "core/VxAddress.h"
#include "core/VxString.h"
#include "core/VxTime.h"
#include "farm/VxDataTable.h"
#include "farm/VxDbField.h"
#include "farm/VxPreference.h"
#include "farm/VxSupe.h"
#include "farm/VxSync.h"
#include "job/VxJob.h"
#include "job/VxJobId.h"
#include "job/VxState.h"
#include "job/VxSubjob.h"

// Filled answer records of the supervisor, shared by their tests and the seeds of the
// fuzz target that decodes them.

// A queue summary: two hosts by two states, titled "Queue".
inline VxDataTable syncTable() {
    VxDataTable t;
    t.title(VxString("Queue"));
    t.data(VxString("alpha"), VxString("running"), VxString("3"));
    t.data(VxString("alpha"), VxString("pending"), VxString("12"));
    t.data(VxString("beta"), VxString("running"), VxString("1"));
    t.data(VxString("beta"), VxString("pending"), VxString("0"));
    return t;
}

inline VxSupe syncSupe() {
    VxSupe s;
    s.name(VxString("supe1"));
    s.address(VxAddress(VxString("10.1.2.3")));
    s.state(VxState(VxState::Active));
    s.flags(6);
    s.id(2);
    s.lastsync(VxTime(123456));
    s.total(40);
    s.domain(VxString("north"));
    s.region(VxString("eu"));
    return s;
}

// Every text set, markup characters included.
inline VxPreference syncPreference(unsigned char mandate) {
    VxPreference p;
    p.type(VxString("render_priority"));
    p.entity_path(VxString("/show/seq/shot"));
    p.entity_value(VxString("shot_010"));
    p.tier(VxString("department"));
    p.preset(VxString("lighting <hi> & 'lo'"));
    p.user(VxString("ana"));
    p.mandate(mandate);
    return p;
}

// Two rows of an id (type 3) and a user name (type 253): 1 "ana", 2 "bo".
inline void fillSyncRows(VxDbRows& rows) {
    for (int r = 0; r < 2; ++r) {
        VxDbRow* row = new VxDbRow();
        row->push(new VxDbField(VxString("id"), 3, VxString(r + 1)));
        row->push(new VxDbField(VxString("user"), 253, VxString(r ? "bo" : "ana")));
        rows.push(row);
    }
}

// A bundle: jobs 10 and 11 (the second with a child job), host "node1" with one subjob,
// job ids under "a", "b" and "c", user "ana" with two group rights, a configuration
// section for node1 and a password record, and every word set.
inline void fillSync(VxSync& s) {
    for (int id = 10; id < 12; ++id) {
        VxJob* job = new VxJob();
        job->id(id);
        job->name(VxString("job") + VxString(id));
        if (id == 11) {
            VxJob* child = new VxJob();
            child->id(12);
            job->children().push(child);
        }
        s.jobs().push(job);
    }
    VxHost* host = new VxHost();
    host->name(VxString("node1"));
    VxSubjob* subjob = new VxSubjob();
    subjob->pid(10);
    host->subjobs().push(subjob);
    s.hosts().push(host);
    s.jobids().set(new VxJobId(10), VxString("a"));
    s.jobids().set(new VxJobId(11, 2), VxString("b"));
    s.jobids().set(new VxJobId(12, VxJobId::AnySubjob), VxString("c"));
    VxAccess* access = new VxAccess();
    access->name(VxString("ana"));
    access->access(0x11);
    for (const char* group : {"lighting", "comp"}) {
        VxGroupAccess* grant = new VxGroupAccess();
        grant->name(VxString(group));
        grant->user(VxString("ana"));
        grant->access(0x40);
        access->groupaccess().push(grant);
    }
    s.access().push(access);
    VxGroupAccess* grant = new VxGroupAccess();
    grant->name(VxString("fx"));
    s.groupaccess().push(grant);
    VxConfig* config = new VxConfig();
    config->name(VxString("node1"));
    config->option(VxString("worker_cpus"), VxString("8"));
    s.hostconfigs().push(config);
    VxPassword* password = new VxPassword();
    password->user(VxString("ana"));
    password->password(VxString("sealed"));
    password->valid(1);
    s.passwords().push(password);
    s.lastupdate(VxTime(5000));
    s.serverid(3);
    s.maxjobid(12);
    s.content(0x7f);
    s.mode(2);
}

#endif
