/*
 * Copies a bundle of supervisor state and maps its members to record fields. Lists and the hash
 * are duplicated through their own copy(), plain values by assignment.
 */
#include "farm/VxSync.h"

#include "core/VxFieldTable.h"
#include "core/VxTypeCodes.h"

VxSync& VxSync::copy(const VxSync& other) {
    // Guards the containers, whose contents would otherwise be replaced while they are also the
    // source.
    if (this == &other) return *this;
    _jobs.copy(other._jobs);
    _jobids.copy(other._jobids);
    _hosts.copy(other._hosts);
    _lastupdate = other._lastupdate;
    _serverid = other._serverid;
    _content = other._content;
    _maxjobid = other._maxjobid;
    _hostconfigs.copy(other._hostconfigs);
    _access.copy(other._access);
    _groupaccess.copy(other._groupaccess);
    _passwords.copy(other._passwords);
    _mode = other._mode;
    return *this;
}

int VxSync::type() { return vxtype::VxSync; }

VxString VxSync::typeXML() { return VxString(vxxml::VxSync); }

const VxFieldTable& VxSync::fieldTable() const {
    // The numbers identify fields and are not positions: hosts has 2 and the next entry,
    // last_update, has 10, with further gaps at 13 and 19. Closing the gaps would change what a
    // peer reads, so a renumbered entry no longer matches its records.
    static const VxFieldTable& table = *new VxFieldTable{
        vxfield<&VxSync::_jobs>(1, "jobs"),
        vxfield<&VxSync::_hosts>(2, "hosts"),
        vxfield<&VxSync::_lastupdate>(10, "last_update"),
        vxfield<&VxSync::_jobids>(11, "jobids"),
        vxfield<&VxSync::_serverid>(12, "server_id"),
        vxfield<&VxSync::_maxjobid>(14, "max_jobid"),
        vxfield<&VxSync::_content>(15, "content"),
        vxfield<&VxSync::_hostconfigs>(16, "hostconfigs"),
        vxfield<&VxSync::_access>(17, "access"),
        vxfield<&VxSync::_groupaccess>(18, "group_access"),
        vxfield<&VxSync::_passwords>(20, "passwords"),
        vxfield<&VxSync::_mode>(21, "mode"),
    };
    return table;
}
