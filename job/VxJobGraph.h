#ifndef VX_JOB_VXJOBGRAPH_H
#define VX_JOB_VXJOBGRAPH_H

#include "core/VxPack.h"
#include "core/VxString.h"
#include "job/VxJob.h"
#include "job/VxJobLink.h"
#include "job/VxJobNode.h"

class VxFieldTable;

// Jobs submitted together with the order in which they may run: nodes holding whole
// jobs, links joining them by label (start must finish before end runs), and graph-wide
// job values that apply to every node job leaving them unset.
//
// Both forms write the node list (2, "job_list") first, then the link list (1,
// "job_link_list"), then the graph-wide values.
class VxJobGraph : public VxPack {
public:
    VxJobGraph();
    VxJobGraph(const VxJobGraph& other);
    VxJobGraph& operator=(const VxJobGraph& other) { return copy(other); }
    // Every value and deep copies of both lists.
    VxJobGraph& copy(const VxJobGraph& other);

    VxJobNodeList& jobs() { return _jobs; }
    VxJobLinkList& links() { return _links; }

    int priority() const { return _priority; }
    void priority(int v) { _priority = v; }
    int globalorder() const { return _globalorder; }
    void globalorder(int v) { _globalorder = v; }
    int localorder() const { return _localorder; }
    void localorder(int v) { _localorder = v; }
    int flags() const { return _flags; }
    void flags(int v) { _flags = v; }
    int cpus() const { return _cpus; }
    // A count below 1 is stored as 1, as a job's is.
    void cpus(int v) { _cpus = v > 0 ? v : 1; }
    int pgrp() const { return _pgrp; }
    void pgrp(int v) { _pgrp = v; }

    const VxString& cluster() const { return _cluster; }
    void cluster(const VxString& v) { _cluster = v; }
    const VxString& user() const { return _user; }
    void user(const VxString& v) { _user = v; }
    const VxString& domain() const { return _domain; }
    void domain(const VxString& v) { _domain = v; }
    const VxString& name() const { return _name; }
    void name(const VxString& v) { _name = v; }
    const VxString& queue() const { return _queue; }
    void queue(const VxString& v) { _queue = v; }
    const VxString& account() const { return _account; }
    void account(const VxString& v) { _account = v; }
    const VxString& groups() const { return _groups; }
    void groups(const VxString& v) { _groups = v; }
    const VxString& hosts() const { return _hosts; }
    void hosts(const VxString& v) { _hosts = v; }
    const VxString& restrictions() const { return _restrictions; }
    void restrictions(const VxString& v) { _restrictions = v; }
    const VxString& requirements() const { return _requirements; }
    void requirements(const VxString& v) { _requirements = v; }
    const VxString& reservations() const { return _reservations; }
    void reservations(const VxString& v) { _reservations = v; }

    // The flags as job flag names, and back.
    VxString flagsstring() const;
    void flagsstring(const VxString& text);

    // Appends one job per node to out, in node order, after whatever out holds: a copy of
    // the node's job with the graph-wide values filled into the fields it leaves unset
    // (all but pgrp). The last job of each label that ends at least one link then depends
    // on "done-job-<start label>" of those links, in link order joined by " and ", and its
    // instances are blocked. A cycle compiles too, its jobs waiting on each other. The
    // graph is not changed. Returns 1; 0, appending nothing, when the compiled jobs would
    // hold more than the library's bound (VxLimits.h).
    int compile(VxJobList& out) const;

    int type() override;
    VxString typeXML() override;

protected:
    const VxFieldTable& fieldTable() const override;

private:
    struct FilledText;
    static const FilledText _filled[];
    long long _compiledBytes() const;

    VxJobLinkList _links;
    VxJobNodeList _jobs;
    VxString _cluster;
    int _priority;
    int _globalorder;
    int _localorder;
    int _flags;
    VxString _user;
    VxString _domain;
    VxString _name;
    VxString _queue;
    int _cpus;
    int _pgrp;
    VxString _account;
    VxString _groups;
    VxString _hosts;
    VxString _restrictions;
    VxString _requirements;
    VxString _reservations;
};

#endif
