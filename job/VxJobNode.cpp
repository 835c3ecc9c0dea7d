/*
 * Copies a graph node, its position together with the whole job, and describes the three for the
 * record.
 */
#include "job/VxJobNode.h"

#include "core/VxFieldTable.h"
#include "core/VxTypeCodes.h"

// A node starts at the origin: both coordinates go out in every record.
VxJobNode::VxJobNode() : _x(0), _y(0) {}

VxJobNode& VxJobNode::copy(const VxJobNode& other) {
    if (this == &other) return *this;
    _x = other._x;
    _y = other._y;
    // The job is assigned as a whole, so what a copy shares with its source is decided by VxJob's
    // own assignment.
    _job = other._job;
    return *this;
}

int VxJobNode::type() { return vxtype::VxJobNode; }

VxString VxJobNode::typeXML() { return VxString(vxxml::VxJobNode); }

const VxFieldTable& VxJobNode::fieldTable() const {
    static const VxFieldTable& table = *new VxFieldTable{
        vxfield<&VxJobNode::_x>(1, "x"),
        vxfield<&VxJobNode::_y>(2, "y"),
        vxfield<&VxJobNode::_job>(3, "job"),
    };
    return table;
}
