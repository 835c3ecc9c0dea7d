#ifndef VX_JOB_VXJOBNODE_H
#define VX_JOB_VXJOBNODE_H

#include "core/VxContainer.h"
#include "core/VxList.h"
#include "core/VxPack.h"
#include "job/VxJob.h"

class VxFieldTable;

// A node of a job graph: a whole job and its position in the graph's drawing. Record:
// x 1, y 2, job 3 ("x", "y", "job").
class VxJobNode : public VxPack {
public:
    VxJobNode();
    VxJobNode(const VxJobNode& other) : VxJobNode() { copy(other); }
    VxJobNode& operator=(const VxJobNode& other) { return copy(other); }
    VxJobNode& copy(const VxJobNode& other);

    VxJob& job() { return _job; }
    const VxJob& job() const { return _job; }
    int x() const { return _x; }
    void x(int v) { _x = v; }
    int y() const { return _y; }
    void y(int v) { _y = v; }

    int type() override;
    VxString typeXML() override;

protected:
    const VxFieldTable& fieldTable() const override;

private:
    int _x;
    int _y;
    VxJob _job;
};

// A graph's nodes in order; copied deeply with its graph.
VX_CONTAINER(VxJobNodeList, VxList, VxJobNode) {
public:
    VxJobNodeList() = default;
    VxJobNodeList(const VxJobNodeList& other) : VxContainer(other, Copying()) {}
    VxJobNodeList& operator=(const VxJobNodeList& other) {
        assign(other);
        return *this;
    }
};

#endif
