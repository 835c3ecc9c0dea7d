#ifndef VX_JOB_VXCALLBACKID_H
#define VX_JOB_VXCALLBACKID_H

#include <iosfwd>

#include "core/VxContainer.h"
#include "core/VxList.h"
#include "core/VxPack.h"
#include "core/VxString.h"

class VxDebug;
class VxFieldTable;

// Names a callback, or one call (run) of it: "12" (no call given), "12^3", "12^*" (every
// call). A call id below -2 names no call and prints nothing, as -1 does.
//
// Record: binary fields id 1, callid 2; XML elements "id", "callid".
class VxCallbackId : public VxPack {
public:
    VxCallbackId() : _id(-1), _callid(-1) {}
    VxCallbackId(int id) : _id(id), _callid(-1) {}
    VxCallbackId(int id, int callid) : _id(id), _callid(callid) {}
    explicit VxCallbackId(const VxString& text) : VxCallbackId() { value(text); }
    VxCallbackId(const VxCallbackId& other) : VxPack(), _id(other._id), _callid(other._callid) {}
    VxCallbackId& operator=(const VxCallbackId& other) { return copy(other); }
    VxCallbackId& copy(const VxCallbackId& other) {
        _id = other._id;
        _callid = other._callid;
        return *this;
    }

    int id() const { return _id; }
    void id(int id) { _id = id; }
    int callid() const { return _callid; }
    void callid(int callid) { _callid = callid; }

    VxString value() const;
    // The number before the first "^" is the id; after it, nothing is no call (-1), "*"
    // every call (-2), anything else a number (further "^" and what follows ignored).
    void value(const VxString& text);

    int type() override;
    VxString typeXML() override;

protected:
    const VxFieldTable& fieldTable() const override;

private:
    int _id;
    int _callid;
};

VxDebug& operator<<(VxDebug& log, const VxCallbackId& id);
std::ostream& operator<<(std::ostream& out, const VxCallbackId& id);

VX_CONTAINER(VxCallbackIdList, VxList, VxCallbackId){};

#endif
