#ifndef VX_CORE_VXHOSTNAME_H
#define VX_CORE_VXHOSTNAME_H

#include "core/VxContainer.h"
#include "core/VxList.h"
#include "core/VxPack.h"
#include "core/VxString.h"

class VxFieldTable;

// A host that can be contacted: a host name (or dotted address), a port (0: none given)
// and an id (-1: none). Names the configured supervisors and the host a supervisor
// redirects a client to.
//
// Record: binary fields host 1 (string), port 2 (int32), id 3 (int32); XML elements
// "host", "port", "id".
class VxHostname : public VxPack {
public:
    VxHostname() : _port(0), _id(-1) {}
    // The whole text is the host name, ":" included; port 0, id -1. value(text) splits.
    explicit VxHostname(const VxString& text) : _host(text), _port(0), _id(-1) {}
    VxHostname(const VxString& host, int port) : _host(host), _port(port), _id(-1) {}
    VxHostname(const VxString& host, int port, int id) : _host(host), _port(port), _id(id) {}
    VxHostname(const VxHostname& other) : VxPack(), _host(other._host), _port(other._port), _id(other._id) {}
    VxHostname& operator=(const VxHostname& other) {
        copy(other);
        return *this;
    }
    ~VxHostname() override {}

    int type() override;
    VxString typeXML() override;

    void copy(const VxHostname& other) {
        _host = other._host;
        _port = other._port;
        _id = other._id;
    }
    // Reads "host:port": the host is what comes before the first ":", the port the
    // number after it (0 when absent or not a number). The id is left alone.
    void copy(const VxString& text);
    void value(const VxString& text) { copy(text); }
    VxHostname& operator=(const VxString& text) {
        copy(text);
        return *this;
    }
    // The host, then ":" and the port when the port is not 0.
    VxString value() const;

    const VxString& host() const { return _host; }
    void host(const VxString& host) { _host = host; }
    int port() const { return _port; }
    void port(int port) { _port = port; }
    int id() const { return _id; }
    void id(int id) { _id = id; }

protected:
    const VxFieldTable& fieldTable() const override;

private:
    VxString _host;
    int _port;
    int _id;
};

// Hosts named together: the configured supervisors, the hosts an administration command
// touched. Assignment makes deep copies.
VX_CONTAINER(VxHostnameList, VxList, VxHostname) {
public:
    VxHostnameList() = default;
    VxHostnameList& operator=(const VxHostnameList& other) {
        assign(other);
        return *this;
    }
};

#endif
