#ifndef VX_FARM_VXPREFERENCE_H
#define VX_FARM_VXPREFERENCE_H

#include "core/VxPack.h"
#include "core/VxString.h"

class VxFieldTable;

// Names one central preference kept by the supervisor: its kind, the entity it applies
// to, tier, preset, owner and whether it is mandated. Sent to set, delete or look up
// preferences.
//
// The kind's getter shares its name with the record's type code: type() on a const
// preference is the kind text, type() on a non-const one the code 204. Read the kind
// through a const reference.
class VxPreference : public VxPack {
public:
    VxPreference() : _mandate(0) {}
    VxPreference(const VxPreference& other) : VxPack() { copy(other); }
    VxPreference& operator=(const VxPreference& other) { return copy(other); }
    VxPreference& copy(const VxPreference& other);

    VxString type() const { return _type; }
    void type(const VxString& type) { _type = type; }
    VxString entity_path() const { return _entity_path; }
    void entity_path(const VxString& path) { _entity_path = path; }
    VxString entity_value() const { return _entity_value; }
    void entity_value(const VxString& value) { _entity_value = value; }
    VxString tier() const { return _tier; }
    void tier(const VxString& tier) { _tier = tier; }
    VxString preset() const { return _preset; }
    void preset(const VxString& preset) { _preset = preset; }
    VxString user() const { return _user; }
    void user(const VxString& user) { _user = user; }
    unsigned char mandate() const { return _mandate; }
    void mandate(unsigned char mandate) { _mandate = mandate; }

    int type() override;
    VxString typeXML() override;

protected:
    const VxFieldTable& fieldTable() const override;

private:
    VxString _type;
    VxString _entity_path;
    VxString _entity_value;
    VxString _tier;
    VxString _preset;
    VxString _user;
    unsigned char _mandate;
};

#endif
