#ifndef VX_API_VXJOBINSTANCE_H
#define VX_API_VXJOBINSTANCE_H

// The unlocked forms of vxjobid() and vxsubid(), for callers already holding the client
// lock: the current assignment's job id and subjob id, or 0 with the line "ERROR:
// couldn't obtain assignment" on standard error without one.
int vx_job_id_unlocked();
int vx_subjob_id_unlocked();

#endif
