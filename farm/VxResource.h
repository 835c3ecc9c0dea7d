#ifndef VX_FARM_VXRESOURCE_H
#define VX_FARM_VXRESOURCE_H

#include <ostream>

#include "core/VxPack.h"
#include "core/VxString.h"
#include "job/VxReservation.h"
#include "job/VxResourceClass.h"

class VxFieldTable;
class VxStringHash;
class VxValue;

// Capacity a host or the farm offers: a total and the amount in use, named by class and
// name. Hosts describe their resources as comma lists of resource texts:
//
//   host.processors=2/4            two of four in use
//   host.memory=512                none of 512 in use
//   host.gpus=value 2              the total comes from a value object (refresh())
//   unlimited.seats                a resource nobody counts
//
// A resource may own a value object that computes its total. The object is never
// serialised and never copied: a copy has none.
class VxResource : public VxPack {
public:
    VxResource() : _total(0), _used(0), _cls(VxResourceClass::Unknown), _object(nullptr) {}
    VxResource(int cls, const VxString& name, int total, int used)
        : _name(name), _total(total), _used(used), _cls(cls), _object(nullptr) {}
    VxResource(const VxString& text) : VxResource() { fullname(text); }
    VxResource(const VxResource& other);
    // Assignment would have to choose between sharing the object and dropping it; copy()
    // says which.
    VxResource& operator=(const VxResource&) = delete;
    ~VxResource() override;
    // Takes class, name, total and used; the target is left without a value object.
    VxResource& copy(const VxResource& other);

    const VxString& name() const { return _name; }
    void name(const VxString& name) { _name = name; }
    int total() const { return _total; }
    void total(int total) { _total = total; }
    // Attaches a value object, which the resource then owns; the one held before is
    // deleted (unless it is the same). Null detaches and deletes the object.
    void total(VxValue* value);
    VxValue* objectvalue() const { return _object; }
    int used() const { return _used; }
    void used(int used) { _used = used; }
    int cls() const { return _cls; }
    void cls(int cls) { _cls = cls; }
    // Frees the resource: used becomes 0.
    void clear() { _used = 0; }
    // Total minus used, clamped to the int range.
    int avail() const;

    VxString clsstring() const { return VxString(VxResourceClass::word(_cls)); }
    void clsstring(const VxString& word) { _cls = VxResourceClass::code(word); }
    VxString resname() const { return VxResourceClass::fullname(_cls, _name); }
    void resname(const VxString& text) { VxResourceClass::split(text, _cls, _name); }

    // The resource text: the full name, "=", then the value object's kind and
    // parameters, or else used "/" total. An unlimited resource prints its full name
    // alone, an unknown class the empty text.
    VxString fullname() const;
    // Reads a resource text. Without "=" only "unlimited.<name>" is read (the unlimited
    // resource's own printed form); any other such text changes nothing.
    void fullname(const VxString& text);
    // As fullname(), but always used "/" total.
    VxString simplename() const;

    // Whether the resource could ever hold the reservation, and whether it can now.
    bool works(const VxReservation& r) const;
    bool check(const VxReservation& r) const;
    // Counts the reservation in and out of used. Results beyond the int range clamp to
    // it: a wrapped count would make a full resource look free.
    int accept(const VxReservation& r);
    int release(const VxReservation& r);

    // Re-reads the total from the value object: 1 when it changed, else 0.
    int refresh(VxStringHash& state);

    int type() override;
    VxString typeXML() override;

protected:
    const VxFieldTable& fieldTable() const override;

private:
    VxString _name;
    int _total;
    int _used;
    int _cls;
    VxValue* _object;
};

std::ostream& operator<<(std::ostream& out, const VxResource& r);

#endif
