#ifndef VX_FARM_VXINSTANCETYPE_H
#define VX_FARM_VXINSTANCETYPE_H

// The kind of instance a dispatch starts. The kinds are the dispatcher's to name; a duty
// only holds a value and hands it back, so the type fixes no more than its storage.
enum VxInstanceType : int {};

#endif
