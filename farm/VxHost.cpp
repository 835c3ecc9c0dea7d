/*
 * Holds a worker host's record and keeps two derived things in step with its texts. The resource
 * text is parsed into a hash, changed by a job's reservations and written back when a job is
 * accepted or released. The version is read out of the property text after a copy, a new property
 * text or a decode, so code that changes that text another way must derive it again.
 */
#include "farm/VxHost.h"

#include "config/VxFlags.h"
#include "core/VxFieldTable.h"
#include "core/VxStringList.h"
#include "core/VxTypeCodes.h"
#include "expr/VxExpression.h"
#include "farm/VxPropertyHash.h"
#include "farm/VxResourceHash.h"
#include "job/VxJob.h"
#include "job/VxReservationList.h"

// The version numbers need a start value because a property text without the version key never
// sets them.
VxHost::VxHost() : _recontact(0), _requeue(0), _flags(0), _majorver(0), _minorver(0), _pointver(0) {}

// Runs the default constructor first, so the numbers hold 0 before the copy, which may leave the
// version untouched.
VxHost::VxHost(const VxHost& other) : VxHost() { copy(other); }

VxHost& VxHost::copy(const VxHost& other) {
    if (this == &other) return *this;
    _name = other._name;
    _address = other._address;
    _cluster = other._cluster;
    _description = other._description;
    _state = other._state;
    _resources = other._resources;
    _restrictions = other._restrictions;
    _properties = other._properties;
    _locks = other._locks;
    _reason = other._reason;
    _stats = other._stats;
    _recontact = other._recontact;
    _requeue = other._requeue;
    _flags = other._flags;
    _groups = other._groups;
    _macaddress = other._macaddress;
    _jobtypes = other._jobtypes;
    _lastupdate = other._lastupdate;
    _subjobs.VxBaseList<VxSubjob>::copy(other._subjobs);
    // Must follow the assignment of the properties above, since the version is parsed from this
    // host's own text.
    _setVerFromProps();
    return *this;
}

const VxString& VxHost::properties(const VxString& text) {
    _properties = text;
    _setVerFromProps();
    return _properties;
}

VxString VxHost::flagsstring() const { return vx_worker_flag_string(_flags); }

void VxHost::flagsstring(const VxString& text) { _flags = vx_worker_flag_int(text); }

// The rewritten text lists the resources in the hash's slot order; of a full name repeated
// in the old text only the last survives.
void VxHost::accept(VxJob& job) {
    VxResourceHash hash;
    hash.revert(_resources);
    hash.accept(job.reservations());
    _resources = hash.convert();
}

void VxHost::release(const VxJob& job, const VxSubjob& subjob) {
    VxResourceHash hash;
    hash.revert(_resources);
    // The claims are parsed into a local list, so changing a count below leaves the job's own
    // reservation text as it was.
    VxReservationList claims;
    claims.revert(job.reservations());
    const VxString processors("host.processors");
    for (int i = 0; i < claims.length(); ++i) {
        VxReservation* r = claims.get(i);
        // Reservations not bound to a host are skipped; they hold nothing in this host's resource
        // text to give back.
        if (r == nullptr || !r->ishost()) continue;
        const VxString full = r->resname();
        // A greedy claim may have been granted more than it names, so its count is replaced before
        // the release: if the instance held 4 slots, 4 go back. Other greedy resources keep the
        // count in the claim.
        if (r->greediness() != VxReservation::Plain && full == processors) r->count(subjob.slots());
        // A resource the host does not list is passed over, so a release never adds an entry.
        if (VxResource* held = hash.get(full)) held->release(*r);
    }
    _resources = hash.convert();
}

void VxHost::_parseVersionString(const VxString& text, VxStringList& pieces) {
    VxStringList parts;
    VxExpression::splitchar(text, '-', parts);
    // "6.10-1" splits at the dash into "6.10" and "1"; just the first part is split again at the
    // dots, giving "6" and "10". The length test covers a text that yields no parts.
    if (parts.length() > 0) VxExpression::splitchar(*parts.get(0), '.', pieces);
}

// A missing dotted piece ("7", or an empty value) counts 0.
void VxHost::_setVerFromProps() {
    VxPropertyHash props;
    props.revert(_properties);
    const VxProperty* version = props.get(VxString("host.vexo_version"));
    // Leaves before any member is changed, so the version text and its numbers stay consistent
    // with each other.
    if (version == nullptr) return;
    _version = version->value();
    VxStringList pieces;
    _parseVersionString(_version, pieces);
    // "7" gives major 7 and minor 0; the fallback also clears numbers left from an earlier, longer
    // version.
    _majorver = pieces.length() > 0 ? pieces.get(0)->integervalue() : 0;
    _minorver = pieces.length() > 1 ? pieces.get(1)->integervalue() : 0;
}

// Only field 13 changes the property text, so the version is derived after that field
// alone: deriving after every field would re-read a long property text once for each
// field that follows it.
void VxHost::decode() {
    decodeField();
    // Tested after the field is decoded, because the new property text has to be in place before
    // it is parsed.
    if (fieldId() == 13 && _consumed) _setVerFromProps();
}

void VxHost::decodeXML() {
    // The base decode must finish first, so that the version comes from the property text just
    // read.
    VxPack::decodeXML();
    _setVerFromProps();
}

int VxHost::type() { return vxtype::VxHost; }

VxString VxHost::typeXML() { return VxString(vxxml::VxHost); }

const VxFieldTable& VxHost::fieldTable() const {
    // The version has no entry because the receiver derives it from field 13; the recontact and
    // requeue counters have none either, so decoding leaves them as they were.
    static const VxFieldTable& table = *new VxFieldTable{
        vxfield<&VxHost::_name>(2, "name"),
        vxfield<&VxHost::_address>(3, "address"),
        vxfield<&VxHost::_cluster>(5, "cluster"),
        vxfield<&VxHost::_state>(6, "state"),
        vxfield<&VxHost::_resources>(7, "resources"),
        vxfield<&VxHost::_flags>(12, "flags"),
        vxfield<&VxHost::_properties>(13, "properties"),
        vxfield<&VxHost::_stats>(14, "stats"),
        vxfield<&VxHost::_restrictions>(15, "restrictions"),
        vxfield<&VxHost::_groups>(16, "groups"),
        vxfield<&VxHost::_subjobs>(17, "subjobs"),
        vxfield<&VxHost::_locks>(18, "locks"),
        vxfield<&VxHost::_reason>(19, "reason"),
        vxfield<&VxHost::_description>(20, "description"),
        vxfield<&VxHost::_macaddress>(21, "mac_address"),
        vxfield<&VxHost::_jobtypes>(22, "job_types"),
        vxfield<&VxHost::_lastupdate>(23, "last_update"),
    };
    return table;
}
