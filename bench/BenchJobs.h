/*
 * Builds sample jobs for the benchmarks from an index alone, so equal indexes give equal field
 * values in every run.
 */
#ifndef VX_BENCH_BENCHJOBS_H
#define VX_BENCH_BENCHJOBS_H

#include <string>

#include "job/VxJob.h"

// A job of about twenty fields that vary from job to job, as a queue listing returns.
inline VxJob* listedJob(int i) {
    // Returned as a raw pointer from new, for the caller to take over.
    VxJob* job = new VxJob();
    const std::string n = std::to_string(i);
    job->id(1000 + i);
    job->pid(-1);
    job->priority(i % 100);
    job->cpus(1 + i % 8);
    job->flags(8);
    job->todo(i % 240);
    job->user(VxString("artist"));
    job->domain(VxString("studio.example"));
    job->name(VxString(("sq010_sh" + n + " beauty").c_str()));
    job->label(VxString(("lighting v" + std::to_string(i % 17)).c_str()));
    job->cluster(VxString("/farm/render"));
    job->prototype(VxString("cmdrange"));
    job->kind(VxString("render"));
    job->account(VxString("show"));
    job->path(VxString("/show/sq010"));
    job->logpath(VxString(("/var/spool/vexo/" + n).c_str()));
    job->requirements(VxString("host.processors>=4"));
    job->reservations(VxString("host.processors=1"));
    job->range(VxString(("1-" + std::to_string(100 + i % 50)).c_str()));
    job->mailaddress(VxString("artist@studio.example"));
    return job;
}

#endif
