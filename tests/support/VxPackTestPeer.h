#ifndef VX_TESTS_SUPPORT_VXPACKTESTPEER_H
#define VX_TESTS_SUPPORT_VXPACKTESTPEER_H

#include "core/VxFieldTable.h"
#include "core/VxPack.h"

// Reaches the record base's protected internals for tests.
struct VxPackTestPeer {
    static const VxFieldTable& fieldTable(VxPack& r) { return r.fieldTable(); }
};

#endif
