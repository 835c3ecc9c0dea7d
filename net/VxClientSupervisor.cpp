// Supervisor selection and discovery: the members of VxClient that find the host to talk
// to (the override, the configured hosts from a random start, the cached address of an
// earlier discovery, a discovery broadcast) and the reduced forms built on them.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "core/VxDebug.h"
#include "core/VxInterrupt.h"
#include "core/VxTypeCodes.h"
#include "net/VxClient.h"
#include "net/VxConnection.h"
#include "net/VxDomain.h"
#include "net/VxMessage.h"
#include "net/VxPollPass.h"
#include "net/VxSelectionAnswer.h"
#include "net/VxSupervisorCache.h"
#include "net/VxTags.h"

namespace {

// findSupervisor: passes, and the wait for an answer in each.
const int kFindPasses = 100;
const int kFindWaitMs = 50;

// meetSupervisor's conversation time-out: it bounds the connect to each host.
const int kMeetTimeoutMs = 4;

}  // namespace

// One exchange of a selection with host on port: a conversation when reply is given,
// else the one-way send of the selection's kind.
bool VxClient::_selectOne(SelectKind kind, const VxString& host, int port, VxMessage& request,
                          VxMessage* reply) {
    switch (kind) {
    case SelectKind::Converse: return converse(host, port, request, *reply);
    case SelectKind::Transmit: return transmit(host, port, request);
    case SelectKind::Telegram: return telegram(host, port, request);
    }
    return false;
}

// A conversation that succeeded with a redirect goes once to the host it names, on the
// procedure's port. Any other result stands. Only a redirect just received counts: a
// failed exchange leaves the caller's reply as it was, and a reply reused from an earlier
// redirect would otherwise send the request to that old target.
bool VxClient::_afterExchange(bool ok, SelectKind kind, int port, VxMessage& request, VxMessage* reply,
                              bool& done) {
    done = false;
    if (kind == SelectKind::Converse && ok && reply->tag() == vxtag::Redirect) {
        done = true;
        VxString target;
        // The reply is reused by the next exchange: the name is copied out first.
        if (!vx_redirect_host(*reply, target)) return false;
        return converse(target, port, request, *reply);
    }
    done = ok;
    return ok;
}

bool VxClient::_select(SelectKind kind, int port, VxMessage& request, VxMessage* reply) {
    // 1. The override alone; a redirect it answers with is not followed.
    if (_supervisor.length() > 0) return _selectOne(kind, _supervisor, port, request, reply);

    VxHostnameList& hosts = _config.supervisor_hosts();
    const bool farmDomain = _config.vx_domain().length() > 0 || _domain.length() > 0;
    // 2. Nothing to ask (conversations only; a one-way send still tries the cache).
    if (kind == SelectKind::Converse && hosts.length() == 0 && !farmDomain) {
        fputs(
            "WARNING: vx_supervisor/vx_domain undefined in vx.conf or VX_SUPERVISOR/VX_DOMAIN undefined in  "
            "environment.\n",
            stderr);
        return false;
    }

    // 3. The configured hosts from a random start; a host with a port of its own is asked
    // there.
    bool done = false;
    const int n = hosts.length();
    if (n > 0) {
        int index = _draw(n);
        for (int attempt = 0; attempt < n; ++attempt, index = (index + 1) % n) {
            const VxHostname* host = hosts.get(index);
            if (host == nullptr) continue;
            const VxString name = host->host();
            const int p = host->port() != 0 ? host->port() : port;
            const bool ok =
                _afterExchange(_selectOne(kind, name, p, request, reply), kind, port, request, reply, done);
            if (done) return ok;
        }
    }

    // 4. The address an earlier discovery cached, while it is fresh.
    const VxSupervisorCache cache(currentuser());
    const VxString cached = cache.read();
    if (cached.length() > 0) {
        const bool ok =
            _afterExchange(_selectOne(kind, cached, port, request, reply), kind, port, request, reply, done);
        if (done) return ok;
    }

    // 5. Discovery: a broadcast to the supervisors of the farm domain. The first to answer
    // is listed (in memory), cached and asked.
    if (!farmDomain) return false;
    VxMessage discovery(vxtag::Discover);
    discovery.content(new VxDomain(_config.vx_domain(), _config.vx_region(), -1));
    VxMessage answer;
    if (!poll(port, discovery, answer)) return false;
    const VxString found = vx_discovered_host(answer, hosts);
    cache.write(found);
    const bool ok =
        _afterExchange(_selectOne(kind, found, port, request, reply), kind, port, request, reply, done);
    return ok;
}

bool VxClient::converseSupervisor(VxMessage& request, VxMessage& reply) {
    return _select(SelectKind::Converse, _config.supervisor_port(), request, &reply);
}

bool VxClient::converseSubSupervisor(VxMessage& request, VxMessage& reply) {
    return _select(SelectKind::Converse, _config.supervisor_sub_port(), request, &reply);
}

// The given host first (a redirect it answers with counts as success and is not
// followed), then the full selection.
bool VxClient::converseSupervisor(const VxString& host, VxMessage& request, VxMessage& reply) {
    if (converse(host, _config.supervisor_port(), request, reply)) return true;
    return converseSupervisor(request, reply);
}

bool VxClient::converseSubSupervisor(const VxString& host, VxMessage& request, VxMessage& reply) {
    if (converse(host, _config.supervisor_sub_port(), request, reply)) return true;
    return converseSubSupervisor(request, reply);
}

bool VxClient::converseSubSupervisorWithRetries(VxMessage& request, VxMessage& reply, int count) {
    return _retrying("converseSubSupervisor", VxString(" failed (supervisor down?)."), count,
                     [&] { return converseSubSupervisor(request, reply); });
}

bool VxClient::transmitSupervisor(VxMessage& message) {
    return _select(SelectKind::Transmit, _config.supervisor_port(), message, nullptr);
}

bool VxClient::telegramSupervisor(VxMessage& message) {
    return _select(SelectKind::Telegram, _config.supervisor_port(), message, nullptr);
}

bool VxClient::telegramSubSupervisor(VxMessage& message) {
    return _select(SelectKind::Telegram, _config.supervisor_sub_port(), message, nullptr);
}

bool VxClient::joinDomain(VxDomain& domain) {
    // A client with a farm domain has joined one already.
    if (_config.vx_domain().length() > 0 || _domain.length() > 0) return false;
    VxMessage request(vxtag::JoinDomain);
    VxMessage reply;
    const int port = _config.supervisor_port();
    // The first answer that names a domain is adopted; redirects are not followed.
    auto attempt = [&](const VxString& host, int p) {
        if (!converse(host, p, request, reply)) return false;
        VxPack* content = reply.content();
        if (content == nullptr || content->type() != vxtype::VxDomain) return false;
        domain.copy(*static_cast<VxDomain*>(content));
        _domain = domain.value();
        return true;
    };
    if (_supervisor.length() > 0) return attempt(_supervisor, port);
    VxHostnameList& hosts = _config.supervisor_hosts();
    const int n = hosts.length();
    if (n == 0) return false;
    int index = _draw(n);
    for (int i = 0; i < n; ++i, index = (index + 1) % n) {
        const VxHostname* host = hosts.get(index);
        if (host == nullptr) continue;
        const VxString name = host->host();
        if (attempt(name, host->port() != 0 ? host->port() : port)) return true;
    }
    return false;
}

bool VxClient::findSupervisor(VxHostnameList& list, bool force) {
    VxHostnameList& hosts = _config.supervisor_hosts();
    if (hosts.length() > 0 && !force) {
        list = hosts;
        vx_debug_line(
            false,
            "INFO: findSupervisor() skipping detection... returning supervisor_host defined in vx.conf");
        return true;
    }
    const int port = _config.supervisor_port();
    VxMessage request(vxtag::Discover);
    request.content(
        new VxDomain(_domain.length() > 0 ? _domain : _config.vx_domain(), _config.vx_region(), -1));
    VxConnection connection(VxString(), port, vxtype::VxConnectionUdp, kFindWaitMs);
    if (!_prepare(request, connection)) {
        _failLine(connection);
        return false;
    }
    for (int pass = 0; pass < kFindPasses && !VxInterrupt::stopped(); ++pass) {
        // A receive leaves the sender as the connection's peer: every send names its
        // destination again.
        for (int i = -1; i < hosts.length(); ++i) {
            const VxHostname* host = i < 0 ? nullptr : hosts.get(i);
            if (i >= 0 && host == nullptr) continue;
            connection.host(host != nullptr ? host->host() : VxString());
            connection.port(port);
            if (_send(request, connection) <= 0) {
                _failLine(connection);
                return false;
            }
        }
        connection.timeout(vxpoll::receiveWait(kFindWaitMs));
        int length = 0;
        char* bytes = connection.receive(length);
        if (bytes == nullptr) continue;
        // A fresh message for every answer: a reused one would keep an earlier domain.
        VxMessage answer;
        answer.unpack(bytes, length);
        delete[] bytes;
        answer.address(connection.address());
        vx_found_supervisor(answer, list);
    }
    return true;
}

bool VxClient::meetSupervisor(VxMessage& request, VxMessage& reply) {
    VxHostnameList& hosts = _config.supervisor_hosts();
    if (hosts.length() == 0) return false;
    // The short time-out bounds each connect; every path puts the caller's back.
    struct Restore {
        VxClient& client;
        int timeout;
        ~Restore() { client._timeout = timeout; }
    } restore{*this, _timeout};
    _timeout = kMeetTimeoutMs;
    const int port = _config.supervisor_port();
    for (int i = 0; i < hosts.length(); ++i) {
        const VxHostname* host = hosts.get(i);
        if (host == nullptr) continue;
        const VxString name = host->host();
        converse(name, host->port() != 0 ? host->port() : port, request, reply);
    }
    return true;
}
