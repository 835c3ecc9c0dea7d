#ifndef VX_FARM_VXHOST_H
#define VX_FARM_VXHOST_H

#include "core/VxAddress.h"
#include "core/VxContainer.h"
#include "core/VxList.h"
#include "core/VxMacAddress.h"
#include "core/VxPack.h"
#include "core/VxString.h"
#include "core/VxTime.h"
#include "job/VxState.h"
#include "job/VxSubjobList.h"

class VxFieldTable;
class VxJob;
class VxStringList;

// One worker host as the supervisor reports it: name, cluster, state, resources and
// properties as comma lists, worker flags, addresses, the instances running on it and
// the job types it serves.
//
// The host's software version is derived from its property "host.vexo_version" (such as
// "6.10-1": major 6, minor 10) whenever the property text changes. A property text
// without that key leaves the version as it was.
class VxHost : public VxPack {
public:
    VxHost();
    // The defaults, then copy(other).
    VxHost(const VxHost& other);
    VxHost& operator=(const VxHost& other) { return copy(other); }
    // Every field and the two counters, the instances as copies of the other's; the
    // version is then derived from the copied properties, not copied.
    VxHost& copy(const VxHost& other);
    // Does nothing: the host keeps its contents.
    void clear() {}

    const VxString& name() const { return _name; }
    const VxString& name(const VxString& v) { return _name = v; }
    const VxString& cluster() const { return _cluster; }
    const VxString& cluster(const VxString& v) { return _cluster = v; }
    const VxString& description() const { return _description; }
    const VxString& description(const VxString& v) { return _description = v; }
    const VxState& state() const { return _state; }
    const VxState& state(const VxState& v) { return _state = v; }
    const VxString& resources() const { return _resources; }
    const VxString& resources(const VxString& v) { return _resources = v; }
    const VxString& restrictions() const { return _restrictions; }
    const VxString& restrictions(const VxString& v) { return _restrictions = v; }
    const VxString& stats() const { return _stats; }
    const VxString& stats(const VxString& v) { return _stats = v; }
    const VxString& reason() const { return _reason; }
    const VxString& reason(const VxString& v) { return _reason = v; }
    const VxString& groups() const { return _groups; }
    const VxString& groups(const VxString& v) { return _groups = v; }
    const VxString& locks() const { return _locks; }
    const VxString& locks(const VxString& v) { return _locks = v; }
    const VxString& jobtypes() const { return _jobtypes; }
    const VxString& jobtypes(const VxString& v) { return _jobtypes = v; }
    const VxAddress& address() const { return _address; }
    const VxAddress& address(const VxAddress& v) { return _address = v; }
    const VxMacAddress& macaddress() const { return _macaddress; }
    const VxMacAddress& macaddress(const VxMacAddress& v) { return _macaddress = v; }
    const VxTime& lastupdate() const { return _lastupdate; }
    const VxTime& lastupdate(const VxTime& v) { return _lastupdate = v; }
    int recontact() const { return _recontact; }
    int recontact(int v) { return _recontact = v; }
    int requeue() const { return _requeue; }
    int requeue(int v) { return _requeue = v; }
    int flags() const { return _flags; }
    int flags(int v) { return _flags = v; }

    const VxString& properties() const { return _properties; }
    // Stores the text and derives the version from it.
    const VxString& properties(const VxString& text);

    VxSubjobList& subjobs() { return _subjobs; }
    const VxSubjobList& subjobs() const { return _subjobs; }

    // The worker flags as names joined by "," ("0" when none is set), and back from an
    // integer text or from names, combined.
    VxString flagsstring() const;
    void flagsstring(const VxString& text);

    // Counts every reservation of the job against the resource of the same full name
    // (those the host does not list are passed over) and rewrites the resource text.
    void accept(VxJob& job);
    // Gives back the job's host-bound reservations (host, scoped, scopedlicense) and
    // rewrites the resource text; a greedy "host.processors" claim gives back the slots
    // the instance really held.
    void release(const VxJob& job, const VxSubjob& subjob);

    VxString version() const { return _version; }
    int majorver() const { return _majorver; }
    int minorver() const { return _minorver; }
    int pointver() const { return _pointver; }
    VxString patchver() const { return _patchver; }

    int type() override;
    VxString typeXML() override;
    // The version follows the property text after a decode.
    void decode() override;
    void decodeXML() override;

    // Derives the version from the property text.
    void _setVerFromProps();
    // Appends the dotted pieces of a version text ("6.10-1": "6", "10") to pieces.
    static void _parseVersionString(const VxString& text, VxStringList& pieces);

protected:
    const VxFieldTable& fieldTable() const override;

private:
    VxString _name;
    VxString _cluster;
    VxString _description;
    VxState _state;
    VxString _resources;
    VxString _restrictions;
    VxString _stats;
    VxString _reason;
    VxString _properties;
    VxString _groups;
    VxString _locks;
    VxAddress _address;
    VxMacAddress _macaddress;
    int _recontact;
    int _requeue;
    int _flags;
    VxSubjobList _subjobs;
    VxString _jobtypes;
    VxTime _lastupdate;
    VxString _version;
    int _majorver;
    int _minorver;
    int _pointver;
    VxString _patchver;
};

// Hosts in order: the answer to host queries and host orders.
VX_CONTAINER(VxHostList, VxList, VxHost) {
public:
    VxHostList() = default;
};

#endif
