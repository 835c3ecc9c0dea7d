#ifndef VX_JOB_VXCALLBACK_H
#define VX_JOB_VXCALLBACK_H

#include "core/VxPack.h"
#include "core/VxString.h"
#include "core/VxTime.h"

class VxEventList;
class VxFieldTable;
class VxStringHash;

// Code attached to a job, run when the events named by its trigger expression happen
// ("done-job-a and (done-job-b or done-job-c)"). The language says what the code is: a
// script, a post to a waiting client ("10.1.2.3:5000"), a mail, a dependency, automatic
// wrangling.
//
// Record: binary fields id 1, pid 10, code 3, triggers 6, language 2, maximum 5, count 4,
// user 9, ready 8, lastupdate 11 (a nested time), in that order; the XML form writes the
// same in the same order, the maximum as "max".
class VxCallback : public VxPack {
public:
    // Language codes.
    enum {
        PERL = 1,
        PYTHON = 2,
        TCL = 3,
        VEXO = 4,
        UNKNOWN = 5,
        POST = 6,
        MAIL = 7,
        DEPENDENCY = 8,
        AUTO_WRANGLING = 9
    };

    VxCallback();
    VxCallback(const VxCallback& other);
    VxCallback& operator=(const VxCallback& other) { return copy(other); }
    ~VxCallback() override;

    VxCallback& copy(const VxCallback& other);

    int pid() const { return _pid; }
    void pid(int pid) { _pid = pid; }
    int id() const { return _id; }
    void id(int id) { _id = id; }
    int count() const { return _count; }
    void count(int count) { _count = count; }
    int maximum() const { return _maximum; }
    void maximum(int maximum) { _maximum = maximum; }
    int language() const { return _language; }
    void language(int language) { _language = language; }
    const VxString& triggers() const { return _triggers; }
    void triggers(const VxString& triggers) { _triggers = triggers; }
    const VxString& code() const { return _code; }
    void code(const VxString& code) { _code = code; }
    const VxString& user() const { return _user; }
    void user(const VxString& user) { _user = user; }
    const VxString& ready() const { return _ready; }
    void ready(const VxString& ready) { _ready = ready; }
    const VxTime& lastupdate() const { return _lastupdate; }
    void lastupdate(const VxTime& time) { _lastupdate = time; }

    // The language's name; "unknown" for UNKNOWN and every code without a name.
    VxString languagestring() const;
    // Sets the language from its name (exact); any other text gives UNKNOWN.
    void languagestring(const VxString& name);

    // Reads the ready text, entries of a name, a blank, a one-byte state and a blank
    // ("a 1 b 0"), into out, name to state; a name that repeats keeps its last state, a
    // name without a state byte gets the empty state.
    void ready(VxStringHash& out) const;
    // Appends one event per distinct event name of the trigger expression, in the order
    // of a scratch hash of the names (not the order of the text).
    void triggers(VxEventList& out) const;

    // A shard of the owning job: -1 for a negative job id, 0 for n 0.
    int sid(int n) const;

    int type() override;
    VxString typeXML() override;

protected:
    const VxFieldTable& fieldTable() const override;

private:
    int _pid;
    int _id;
    VxString _triggers;
    VxTime _lastupdate;
    VxString _code;
    int _language;
    VxString _user;
    int _count;
    int _maximum;
    VxString _ready;
};

#endif
