#include "job/VxJobGraph.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

#include "config/VxFlags.h"
#include "core/VxFieldTable.h"
#include "core/VxLimits.h"
#include "core/VxTypeCodes.h"
#include "job/VxJobLabelHash.h"
#include "job/VxStatus.h"

VxJobGraph::VxJobGraph() : _priority(-1), _globalorder(0), _localorder(0), _flags(0), _cpus(0), _pgrp(-1) {}

VxJobGraph::VxJobGraph(const VxJobGraph& other) : VxJobGraph() { copy(other); }

VxJobGraph& VxJobGraph::copy(const VxJobGraph& other) {
    if (this == &other) return *this;
    _links = other._links;
    _jobs = other._jobs;
    _cluster = other._cluster;
    _priority = other._priority;
    _globalorder = other._globalorder;
    _localorder = other._localorder;
    _flags = other._flags;
    _user = other._user;
    _domain = other._domain;
    _name = other._name;
    _queue = other._queue;
    _cpus = other._cpus;
    _pgrp = other._pgrp;
    _account = other._account;
    _groups = other._groups;
    _hosts = other._hosts;
    _restrictions = other._restrictions;
    _requirements = other._requirements;
    _reservations = other._reservations;
    return *this;
}

VxString VxJobGraph::flagsstring() const { return vx_job_flag_string(_flags); }

void VxJobGraph::flagsstring(const VxString& text) { _flags = vx_job_flag_int(text); }

namespace {

bool unset(const VxString& s) { return s.length() == 0; }

std::string key(const VxString& s) {
    return s.length() > 0 ? std::string(s.value(), static_cast<size_t>(s.length())) : std::string();
}

// The label table borrows the jobs that out owns: it must never delete one, however
// compile leaves.
struct Borrowed {
    VxJobLabelHash table;
    ~Borrowed() { table.release(); }
};

}  // namespace

// The graph-wide texts, each filled into the node jobs that leave its field empty.
struct VxJobGraph::FilledText {
    VxString VxJobGraph::*graph;
    const VxString& (VxJob::*get)() const;
    void (VxJob::*set)(const VxString&);
};

const VxJobGraph::FilledText VxJobGraph::_filled[] = {
    {&VxJobGraph::_cluster, &VxJob::cluster, &VxJob::cluster},
    {&VxJobGraph::_name, &VxJob::name, &VxJob::name},
    {&VxJobGraph::_user, &VxJob::user, &VxJob::user},
    {&VxJobGraph::_domain, &VxJob::domain, &VxJob::domain},
    {&VxJobGraph::_requirements, &VxJob::requirements, &VxJob::requirements},
    {&VxJobGraph::_reservations, &VxJob::reservations, &VxJob::reservations},
    {&VxJobGraph::_restrictions, &VxJob::restrictions, &VxJob::restrictions},
    {&VxJobGraph::_groups, &VxJob::groups, &VxJob::groups},
    {&VxJobGraph::_hosts, &VxJob::hosts, &VxJob::hosts},
    {&VxJobGraph::_queue, &VxJob::queue, &VxJob::queue},
    {&VxJobGraph::_account, &VxJob::account, &VxJob::account},
};

// What the compiled jobs would hold beyond what the graph holds already: each job object,
// and each of its texts of the table at the size its copy takes, the graph-wide one where
// the node leaves it empty. The rest of a job is a copy of its node's, no more than the
// graph itself; what can multiply is a graph-wide text copied into every node.
long long VxJobGraph::_compiledBytes() const {
    long long bytes = 0;
    for (int i = 0; i < _jobs.length(); ++i) {
        const VxJobNode* node = _jobs.get(i);
        if (node == nullptr) continue;
        bytes += static_cast<long long>(sizeof(VxJob));
        for (const FilledText& t : _filled) {
            const VxString& own = (node->job().*t.get)();
            const int length = unset(own) ? (this->*t.graph).length() : own.length();
            if (length > 0) bytes += std::max(16, length + 1);
        }
    }
    return bytes;
}

int VxJobGraph::compile(VxJobList& out) const {
    if (_compiledBytes() > vxlimit::GraphCompileBytes) return 0;
    Borrowed labels;
    std::vector<VxJob*> compiled;
    for (int i = 0; i < _jobs.length(); ++i) {
        const VxJobNode* node = _jobs.get(i);
        if (node == nullptr) continue;
        VxJob* job = new VxJob();
        *job = node->job();
        if (job->priority() < 0) job->priority(_priority);
        if (job->localorder() < 0) job->localorder(_localorder);
        if (job->globalorder() < 0) job->globalorder(_globalorder);
        if (job->cpus() <= 0) job->cpus(_cpus);
        if (job->flags() == 0) job->flags(_flags);
        for (const FilledText& t : _filled)
            if (unset((job->*t.get)())) (job->*t.set)(this->*t.graph);
        if (!out.pushOwned(job)) continue;
        compiled.push_back(job);
        // A hash deletes the element an equal key replaces; this one is out's, so it is
        // taken out first and the later job of a label takes its place.
        labels.table.remove(job->label());
        labels.table.set(job, job->label());
    }

    // Each end label's dependency, built once: its links' start labels in link order.
    std::unordered_map<std::string, VxString> waits;
    for (int i = 0; i < _links.length(); ++i) {
        const VxJobLink* link = _links.get(i);
        if (link == nullptr) continue;
        VxString& text = waits[key(link->endlabel())];
        if (text.length() > 0) text += " and ";
        text += "done-job-";
        text += link->startlabel();
    }
    if (waits.empty()) return 1;

    // Every node of a label sets the same text on the label's last job: set it once.
    for (VxJob* job : compiled) {
        auto found = waits.find(key(job->label()));
        if (found == waits.end()) continue;
        VxJob* last = labels.table.get(job->label());
        if (last != nullptr) {
            last->dependency(found->second);
            last->subjobstatus(VxStatus(VxStatus::Blocked));
        }
        waits.erase(found);
    }
    return 1;
}

int VxJobGraph::type() { return vxtype::VxJobGraph; }

VxString VxJobGraph::typeXML() { return VxString(vxxml::VxJobGraph); }

const VxFieldTable& VxJobGraph::fieldTable() const {
    static const VxFieldTable& table = *new VxFieldTable{
        vxfield<&VxJobGraph::_jobs>(2, "job_list"),
        vxfield<&VxJobGraph::_links>(1, "job_link_list"),
        vxfield<&VxJobGraph::_priority>(4, "priority"),
        vxfield<&VxJobGraph::_localorder>(31, "local_order"),
        vxfield<&VxJobGraph::_globalorder>(32, "global_order"),
        vxfield<&VxJobGraph::_user>(5, "user"),
        vxfield<&VxJobGraph::_domain>(38, "domain"),
        vxfield<&VxJobGraph::_name>(8, "name"),
        vxfield<&VxJobGraph::_cpus>(12, "cpus"),
        vxfield<&VxJobGraph::_cluster>(9, "cluster"),
        vxfield<&VxJobGraph::_requirements>(14, "requirements"),
        vxfield<&VxJobGraph::_reservations>(30, "reservations"),
        vxfield<&VxJobGraph::_restrictions>(34, "restrictions"),
        vxfield<&VxJobGraph::_groups>(36, "groups"),
        vxfield<&VxJobGraph::_hosts>(37, "hosts"),
        vxfield<&VxJobGraph::_queue>(33, "queue"),
        vxfield<&VxJobGraph::_flags>(26, "flags"),
        vxfield<&VxJobGraph::_account>(28, "account"),
        vxfield<&VxJobGraph::_pgrp>(39, "pgrp"),
    };
    return table;
}
