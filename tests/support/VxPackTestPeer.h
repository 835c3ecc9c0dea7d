#ifndef VX_TESTS_SUPPORT_VXPACKTESTPEER_H
#define VX_TESTS_SUPPORT_VXPACKTESTPEER_H

#include "core/VxFieldTable.h"
#include "core/VxPack.h"

// Reaches the record base's protected internals for tests.
struct VxPackTestPeer {
    static const VxFieldTable& fieldTable(VxPack& r) { return r.fieldTable(); }
    static void store(VxPack& r, const char* p, int n) { r._store(p, n); }
    static void storeXML(VxPack& r, const char* p, int n) { r._storeXML(p, n); }
    // The output buffer seam: its size, and the count of bytes written, which a test may
    // set (to stand for an output close to its largest size) and must set back.
    static int capacity(const VxPack& r) { return r._capacity; }
    static int written(const VxPack& r) { return r._length; }
    static void setWritten(VxPack& r, int n) { r._length = n; }
    // The last decode ended inside a value (binary) or found no object (XML): what the
    // archive readers refuse.
    static bool partial(const VxPack& r) { return r._partial; }
};

#endif
