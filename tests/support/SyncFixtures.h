#ifndef VX_TESTS_SUPPORT_SYNCFIXTURES_H
#define VX_TESTS_SUPPORT_SYNCFIXTURES_H

#include "core/VxAddress.h"
#include "core/VxString.h"
#include "core/VxTime.h"
#include "farm/VxDataTable.h"
#include "farm/VxDbField.h"
#include "farm/VxPreference.h"
#include "farm/VxSupe.h"
#include "job/VxState.h"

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

#endif
