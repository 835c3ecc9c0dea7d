#ifndef VX_JOB_VXRESOURCECLASS_H
#define VX_JOB_VXRESOURCECLASS_H

#include "core/VxString.h"

// The classes of farm resources and of the reservations that claim them, shared by both:
// a code, the word that names it in texts, and where the resource lives. A resource or a
// reservation is named in texts and hash keys by its full name, the class word, "." and
// the resource's name ("host.processors").
//
//   code  word             host-bound  farm-wide
//   0     "unknown"        no          no
//   1     "unlimited"      no          no
//   2     "host"           yes         no
//   3     "global"         no          yes
//   4     "scoped"         yes         yes
//   5     "license"        no          yes
//   6     "scopedlicense"  yes         yes
//   7     "global_host"    no          yes
//   8     "license_host"   no          yes
class VxResourceClass {
public:
    enum Code {
        Unknown = 0,
        Unlimited = 1,
        Host = 2,
        Global = 3,
        Scoped = 4,
        License = 5,
        ScopedLicense = 6,
        GlobalHost = 7,
        LicenseHost = 8,
    };

    // The class word; "unknown" for a code outside 1 to 8.
    static const char* word(int cls);
    // The code of the class word (exact, case-sensitive); 0 for any other text.
    static int code(const VxString& word);
    static bool ishost(int cls) { return cls == Host || cls == Scoped || cls == ScopedLicense; }
    static bool isglobal(int cls) { return cls >= Global && cls <= LicenseHost; }

    // The full name: class word, ".", name.
    static VxString fullname(int cls, const VxString& name);
    // Splits a full name at its first ".": the class from the word before it, the name
    // from everything after it (empty without a ".").
    static void split(const VxString& fullname, int& cls, VxString& name);
};

#endif
