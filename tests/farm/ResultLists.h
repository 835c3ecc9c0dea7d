#ifndef VX_TESTS_FARM_RESULTLISTS_H
#define VX_TESTS_FARM_RESULTLISTS_H

#include <string>

#include "core/VxError.h"
#include "core/VxHostname.h"
#include "core/VxStringList.h"
#include "farm/VxFault.h"
#include "job/VxCallbackId.h"
#include "job/VxJobId.h"
#include "job/VxWorkId.h"

// The lists that results and faults hold, as one comparable text each: the elements'
// text forms joined by ",". An error reads as its number and expanded message.

template <class List>
std::string listText(const List& list) {
    std::string out;
    for (int i = 0; i < list.length(); ++i) {
        if (i) out += ",";
        const VxString v = list.get(i)->value();
        out.append(v.value(), static_cast<size_t>(v.length()));
    }
    return out;
}

inline std::string listText(const VxStringList& list) {
    const VxString v = list.join(",");
    return std::string(v.value(), static_cast<size_t>(v.length()));
}

inline std::string errorText(const VxError& e) {
    const VxString v = e.value();
    return std::to_string(e.integervalue()) + " " + std::string(v.value(), static_cast<size_t>(v.length()));
}

// A fault's error and lists, "error | job ids | work ids | host names".
inline std::string faultText(const VxFault& f) {
    return errorText(f.error()) + " | " + listText(f.jobids()) + " | " + listText(f.workids()) + " | " +
           listText(f.hostnames());
}

inline std::string faultsText(const VxFaultList& faults) {
    std::string out;
    for (int i = 0; i < faults.length(); ++i)
        out += "[" + faultText(*faults.get(i)) + "]";
    return out;
}

// A fault with every list filled: two job ids, one work id, two host names, and an error
// whose message takes a macro value.
inline void fillFault(VxFault& f) {
    f.error().value(100000);
    f.error().set("ERROR", "disk full");
    f.jobids().push(new VxJobId(12));
    f.jobids().push(new VxJobId(13, 2));
    f.workids().push(new VxWorkId(12, "frame7"));
    f.hostnames().push(new VxHostname("node01", 50011));
    f.hostnames().push(new VxHostname("node02"));
}

#endif
