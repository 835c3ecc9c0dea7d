#ifndef VX_API_VXFLIGHTCHECKTYPE_H
#define VX_API_VXFLIGHTCHECKTYPE_H

// The moments a flight check runs at: before and after a job instance, before and after
// each agenda item. Each has its own command text in the job and its own subdirectory
// under each of the worker's flight-check directories.
enum VxFlightCheckType {
    VX_FLIGHT_CHECK_INSTANCE_PRE = 0,
    VX_FLIGHT_CHECK_INSTANCE_POST = 1,
    VX_FLIGHT_CHECK_AGENDA_PRE = 2,
    VX_FLIGHT_CHECK_AGENDA_POST = 3,
};

#endif
