#ifndef VX_JOB_VXSUBSCRIPTION_H
#define VX_JOB_VXSUBSCRIPTION_H

#include "core/VxAddress.h"
#include "core/VxContainer.h"
#include "core/VxList.h"
#include "core/VxPack.h"

class VxFieldTable;

// A receiver named by its IPv4 address and port. Subscriptions arrive inside messages;
// the library only carries them.
//
// Record: binary fields address 2 (nested), port 1, in that order; the XML form writes
// the same in the same order.
class VxSubscription : public VxPack {
public:
    VxSubscription() : _port(0) {}
    VxSubscription(const VxSubscription& other) : VxSubscription() { copy(other); }
    VxSubscription& operator=(const VxSubscription& other) { return copy(other); }
    ~VxSubscription() override;

    VxSubscription& copy(const VxSubscription& other) {
        _port = other._port;
        _address = other._address;
        return *this;
    }

    int port() const { return _port; }
    int port(int port) { return _port = port; }
    const VxAddress& address() const { return _address; }
    const VxAddress& address(const VxAddress& address) { return _address = address; }

    int type() override;
    VxString typeXML() override;

protected:
    const VxFieldTable& fieldTable() const override;

private:
    VxAddress _address;
    int _port;  // 0 until set: a subscription never carries an unset value
};

VX_CONTAINER(VxSubscriptionList, VxList, VxSubscription){};

#endif
