#ifndef VX_FARM_VXORDER_H
#define VX_FARM_VXORDER_H

#include "core/VxPack.h"
#include "core/VxString.h"
#include "job/VxFilter.h"

class VxFieldTable;

// A request that names workers by filters and says what is to be done to them (queue,
// lock, reboot, shut down); the base of the administration order.
//
// Record: binary fields filters 1 (nested list), lock 2 (string), action 3 (int); XML
// elements "filter_list", "2", "action". The lock's element really is named "2", as
// peers expect it: no XML reader accepts that name, so an order's XML text is written
// but never reads back (orders travel in the binary form).
class VxOrder : public VxPack {
public:
    VxOrder() : _action(0) {}
    explicit VxOrder(int action) : _action(action) {}
    VxOrder(const VxOrder& other) : VxOrder() { copy(other); }
    VxOrder& operator=(const VxOrder& other) { return copy(other); }
    // A deep copy of the other's filters, replacing this order's, then lock and action.
    VxOrder& copy(const VxOrder& other);

    VxFilterList& filters() { return _filters; }
    const VxFilterList& filters() const { return _filters; }
    const VxString& lock() const { return _lock; }
    void lock(const VxString& lock) { _lock = lock; }
    int action() const { return _action; }
    int action(int action) { return _action = action; }

    int type() override;
    VxString typeXML() override;

protected:
    const VxFieldTable& fieldTable() const override;

private:
    VxFilterList _filters;
    VxString _lock;
    int _action;
};

#endif
