/*
 * Builds one fully populated job from nothing but its index, with no clock, random source or
 * shared state, so the same index gives the same field values in a new object on each call. The
 * scalar fields are set first, then the tallies, environment and path map are filled in place
 * through the job's accessors, and the subjobs are attached last. Many fields cycle with
 * remainders of different lengths, so neighbouring jobs differ while common strings still repeat
 * across a listing.
 */
#ifndef VX_TESTS_SUPPORT_FARMJOBS_H
#define VX_TESTS_SUPPORT_FARMJOBS_H

#include <string>

#include "config/VxEnv.h"
#include "core/VxAddress.h"
#include "core/VxTime.h"
#include "job/VxJob.h"
#include "job/VxSubjob.h"

// A job as a busy farm's queue holds it, the i'th of a generated listing: every scalar
// field set (varying with i), a package, 30 environment variables, a working directory,
// a mounted drive, two subjobs, a path map and both tallies. What the stand-in
// supervisor answers queries with and what the query benchmarks decode.
inline VxJob* farmJob(int i) {
    const std::string n = std::to_string(i);
    const auto text = [](const std::string& s) { return VxString(s.c_str()); };
    VxJob* job = new VxJob();
    job->id(1000 + i);
    // Every third job gets -1 here and the others get the id of the job before them: index 28 has
    // id 1028 and pid 1027, index 27 has -1.
    job->pid(i % 3 == 0 ? -1 : 1000 + i - 1);
    // Rounds down to blocks of ten, so indexes 20 to 29 all share 1020.
    job->pgrp(1000 + i - i % 10);
    job->priority(i % 100);
    job->p_agenda_priority(i % 7);
    job->p_agenda_cpus(2);
    job->localorder(i);
    job->globalorder(i * 2);
    job->status(VxStatus(i % 4 == 0 ? 320 : 336));
    job->subjobstatus(VxStatus(336));
    job->agendastatus(VxStatus(320));
    job->user(VxString("artist"));
    job->domain(VxString("studio.example"));
    job->reason(VxString(i % 5 == 0 ? "waiting for licenses" : ""));
    job->queue(VxString("render"));
    job->name(text("sq010_sh" + n + " beauty"));
    job->cluster(VxString("/farm/render"));
    // The remainders assume an index of zero or more; -1 would give 0 cpus here.
    job->cpus(1 + i % 8);
    job->max_cpus(16);
    job->todo(100 + i % 50);
    job->data(text("(=(range=1-" + std::to_string(100 + i % 50) + ")(scene=/show/sq010/sh" + n +
                   ".ma)(layers=(=beauty)(=shadow)(=depth)))"));
    job->prototype(VxString("cmdrange"));
    job->kind(VxString("render"));
    job->path(VxString("/show/sq010"));
    // The LL suffix makes the sum 64-bit. For one index the offsets keep submit, start, subjob
    // start (+150) and job update (+200) in rising order.
    job->timesubmit(VxTime(1700000000LL + i, 1));
    job->timestart(VxTime(1700000100LL + i, 1));
    job->timecomplete(VxTime(0));
    job->flags(8);
    job->notes(text("take " + std::to_string(i % 9)));
    job->account(VxString("show"));
    job->label(text("lighting v" + std::to_string(i % 17)));
    // Odd indexes name the preceding job's id, so index 5 gives "done-job-1004"; even ones get a
    // default string.
    job->dependency(i % 2 ? text("done-job-" + std::to_string(999 + i)) : VxString());
    job->mailaddress(VxString("artist@studio.example"));
    job->sourcehost(VxAddress(VxString(i % 2 ? "10.1.2.3" : "200.1.2.3")));
    job->groups(VxString("lighting"));
    job->hosts(VxString(""));
    job->omitgroups(VxString("desktops"));
    job->omithosts(text("render" + std::to_string(i % 40)));
    job->hostorder(VxString("-host.memory.avail"));
    job->requirements(VxString("host.processors>=4 and host.memory>=32000"));
    job->reservations(VxString("host.processors=1,host.memory=8000"));
    job->restrictions(VxString("/farm/render/*"));
    job->serverid(1);
    job->timeout(7200);
    job->agenda_timeout(3600);
    job->auto_migrate_count(1);
    job->retrysubjob(2);
    job->retrywork(3);
    job->retrywork_delay(60);
    job->lastupdate(VxTime(1700000200LL + i, 1));
    job->prod_show(VxString("x"));
    job->prod_shot(text("sh" + n));
    job->prod_seq(VxString("sq010"));
    job->prod_client(VxString("client"));
    job->prod_dept(VxString("lighting"));
    job->prod_custom1(VxString("c1"));
    job->preflights(VxString("/tools/pre.sh"));
    job->postflights(VxString("/tools/post.sh"));
    job->cpustally().running(1 + i % 3);
    job->cpustally().pending(i % 5);
    job->todotally().complete(i % 50);
    job->todotally().pending(100 - i % 50);
    // The factor 7 keeps the values distinct within a job: index 2 sets VAR_3 to
    // "/show/x/value/23".
    for (int v = 0; v < 30; ++v)
        job->env().set(text("VAR_" + std::to_string(v)), text("/show/x/value/" + std::to_string(v * 7 + i)));
    job->env().set_cwd(VxString("/show/sq010"));
    job->env().mount(VxString("S:"), VxString("artist:secret@//files/show"));
    job->pathmap().addToDirectMap(VxString("/show"), VxString("S:/show"));
    job->pathmap().addToDirectMap(VxString("/tools"), VxString("T:/tools"));
    for (int s = 0; s < 2; ++s) {
        VxSubjob* subjob = new VxSubjob();
        subjob->id(s);
        subjob->pid(1000 + i);
        // Wraps at 40 hosts: index 39 puts its subjobs on render39 and render0.
        subjob->host(text("render" + std::to_string((i + s) % 40)));
        subjob->status(VxStatus(336));
        subjob->allocations(VxString("host.processors=2,host.memory=8000"));
        subjob->timestart(VxTime(1700000150LL + i, 1));
        subjob->lastupdate(VxTime(1700000250LL + i, 1));
        job->subjobs().pushOwned(subjob);
    }
    // The caller receives a raw pointer to a heap object and has to release it.
    return job;
}

#endif
