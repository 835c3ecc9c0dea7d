#ifndef VX_API_VXAGENDASPLIT_H
#define VX_API_VXAGENDASPLIT_H

#include "job/VxWorkList.h"

// Divides a job's agenda between the job and its companion, the job made to run the
// items wanted first (internal to submission):
//  - with a p-agenda, the companion's agenda becomes a copy of it, and each p-agenda item
//    takes the first item of its name out of the job's agenda;
//  - else, with more than 2 items, the first item, then the last, then the one at index
//    n/2 of the n left move to the companion (a spread sample of the whole range);
//  - else the companion takes the whole agenda.
// The companion's agenda is emptied first. Linear in the items: the namesakes are found
// in one pass with a count per name.
void vx_agenda_split(VxWorkList& agenda, const VxWorkList& pagenda, VxWorkList& companion);

#endif
