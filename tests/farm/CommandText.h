#ifndef VX_TESTS_FARM_COMMANDTEXT_H
#define VX_TESTS_FARM_COMMANDTEXT_H

#include <string>
#include <vector>

#include "job/VxCommand.h"
#include "tests/farm/ResultLists.h"
#include "tests/farm/SelectionText.h"
#include "tests/support/FieldRows.h"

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

// The field table of a command, the first rows of every record derived from it.
inline std::vector<FieldRow> commandRows() {
    return {
        {1, "filter_list", VxPack::FieldPack, 21},       {2, "job_id_list", VxPack::FieldPack, 18},
        {3, "work_id_list", VxPack::FieldPack, 60},      {4, "group_list", VxPack::FieldPack, 55},
        {5, "restrictions", VxPack::FieldFlag, 0},       {6, "limit", VxPack::FieldInt, 0},
        {7, "background", VxPack::FieldFlag, 0},         {8, "action", VxPack::FieldInt, 0},
        {9, "callback_id_list", VxPack::FieldPack, 198},
    };
}

#endif
