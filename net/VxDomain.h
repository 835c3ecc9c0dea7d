#ifndef VX_NET_VXDOMAIN_H
#define VX_NET_VXDOMAIN_H

#include "core/VxPack.h"
#include "core/VxString.h"

class VxFieldTable;

// A farm domain: its name, its region and the number the supervisor knows it by (-1 when
// not known). A client that looks for its supervisor broadcasts one; a supervisor may
// answer with one.
//
// Record: binary fields name 1, id 2, region 3, in that order; XML elements "name", "id",
// "region" in the same order.
class VxDomain : public VxPack {
public:
    VxDomain() : _id(-1) {}
    VxDomain(const VxString& name, int id) : _name(name), _id(id) {}
    VxDomain(const VxString& name, const VxString& region, int id) : _name(name), _region(region), _id(id) {}
    VxDomain(const VxString& name, const VxString& region) : _name(name), _region(region), _id(-1) {}
    explicit VxDomain(const VxString& name) : _name(name), _id(-1) {}
    VxDomain(const VxDomain& other) : VxPack(), _name(other._name), _region(other._region), _id(other._id) {}
    VxDomain& operator=(const VxDomain& other) {
        copy(other);
        return *this;
    }
    ~VxDomain() override;

    void copy(const VxDomain& other) {
        _name = other._name;
        _region = other._region;
        _id = other._id;
    }
    const VxString& value() const { return _name; }
    void value(const VxString& name) { _name = name; }
    const VxString& region() const { return _region; }
    void region(const VxString& region) { _region = region; }
    int id() const { return _id; }
    int id(int id) { return _id = id; }

    int type() override;
    VxString typeXML() override;

protected:
    const VxFieldTable& fieldTable() const override;

private:
    VxString _name;
    VxString _region;
    int _id;
};

#endif
