#ifndef VX_JOB_VXJOBLINK_H
#define VX_JOB_VXJOBLINK_H

#include "core/VxContainer.h"
#include "core/VxList.h"
#include "core/VxPack.h"
#include "core/VxString.h"

class VxFieldTable;

// An edge of a job graph: the job labelled start must finish before the job labelled
// end may run. Record: start 1, end 2 ("start", "end").
class VxJobLink : public VxPack {
public:
    VxJobLink() = default;
    VxJobLink(const VxJobLink& other) : VxJobLink() { copy(other); }
    VxJobLink& operator=(const VxJobLink& other) { return copy(other); }
    VxJobLink& copy(const VxJobLink& other);

    const VxString& startlabel() const { return _startlabel; }
    void startlabel(const VxString& v) { _startlabel = v; }
    const VxString& endlabel() const { return _endlabel; }
    void endlabel(const VxString& v) { _endlabel = v; }

    int type() override;
    VxString typeXML() override;

protected:
    const VxFieldTable& fieldTable() const override;

private:
    VxString _startlabel;
    VxString _endlabel;
};

// A graph's links in order; copied deeply with its graph.
VX_CONTAINER(VxJobLinkList, VxList, VxJobLink) {
public:
    VxJobLinkList() = default;
    VxJobLinkList(const VxJobLinkList& other) : VxContainer(other, Copying()) {}
    VxJobLinkList& operator=(const VxJobLinkList& other) {
        assign(other);
        return *this;
    }
};

#endif
