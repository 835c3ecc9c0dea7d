#ifndef VX_TESTS_FARM_COMMANDTEXT_H
#define VX_TESTS_FARM_COMMANDTEXT_H

#include <string>

#include "job/VxCommand.h"
#include "tests/farm/ResultLists.h"
#include "tests/farm/SelectionText.h"

// A command's selection and scalars as one comparable text.
inline std::string commandText(const VxCommand& c) {
    return filtersText(c.filters()) + " | " + listText(c.jobids()) + " | " + listText(c.workids()) + " | " +
           listText(c.groups()) + " | " + listText(c.callbackids()) + " | " +
           std::to_string(c.restrictions()) + " " + std::to_string(c.limit()) + " " +
           std::to_string(c.background()) + " " + std::to_string(c.action());
}

inline void fillCommand(VxCommand& c) {
    fillFilters(c.filters());
    c.jobids().push(new VxJobId(12));
    c.workids().push(new VxWorkId(12, "frame7"));
    c.groups().push(new VxString("lighting"));
    c.callbackids().push(new VxCallbackId(4));
    c.restrictions(0);
    c.limit(3);
    c.background(0);
    c.action(216);
}

#endif
