"""The project's main job, as a user sees it: submit a job of ten frames to the farm,
list it, show the hosts and the job's log, kill it and list again.

    python2 python/demo/demo.py [SUPERVISOR]

The supervisor (default 127.0.0.1) and its ports come from the client configuration;
scripts/demo.sh runs this against vx_test_peer's stand-in farm on the loopback."""

import sys

import _vx


def show(jobs):
    for job in jobs:
        frames = (job.get("package") or {}).get("range", "?")
        print "  job %d  %-12s  %-8s  frames %s" % (job["id"], job["name"], job["status"], frames)


def main():
    _vx.setsupervisor(sys.argv[1] if len(sys.argv) > 1 else "127.0.0.1")
    _vx.settimeout(5000)
    job = {"name": "demo frames", "title": "demo", "cpus": 1, "package": {"range": "1-10"}}
    submitted = _vx.submit([job], False)
    if not submitted:
        print "submit failed: %s" % _vx.error()
        return 1
    jobid = submitted[0]["id"]
    print "submitted job %d (%s), frames 1-10" % (jobid, submitted[0]["name"])
    print "jobs:"
    show(_vx.jobinfo())
    print "hosts:"
    for host in _vx.hostinfo():
        print "  %s  %s  %s" % (host["name"], host["description"], host["address"])
    logs = _vx.stdout([str(jobid)], 0, 200) or []
    first = logs[0]["data"].splitlines()[0] if logs and logs[0].get("data") else "(empty)"
    print "log of job %d: %s" % (jobid, first)
    killed = _vx.kill(jobid) or []
    print "killed: %s" % ", ".join(str(k) for k in killed)
    print "jobs after the kill:"
    show(_vx.jobinfo())
    return 0


if __name__ == "__main__":
    sys.exit(main())
