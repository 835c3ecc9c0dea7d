#ifndef VX_TESTS_SUPPORT_PEER_PEERSERVICE_H
#define VX_TESTS_SUPPORT_PEER_PEERSERVICE_H

#include <cstring>

// The three services vx_test_peer stands in for, each on a port of its own.
enum class PeerService { Supervisor, SubSupervisor, Worker, Count };

// The service's word in rules and in the request log.
inline const char* peerServiceName(PeerService service) {
    switch (service) {
    case PeerService::Supervisor: return "supervisor";
    case PeerService::SubSupervisor: return "sub";
    case PeerService::Worker: return "worker";
    default: return "?";
    }
}

// The service a word names; false for any other word.
inline bool peerServiceOf(const char* word, PeerService& out) {
    for (int i = 0; i < static_cast<int>(PeerService::Count); ++i) {
        if (std::strcmp(word, peerServiceName(static_cast<PeerService>(i))) == 0) {
            out = static_cast<PeerService>(i);
            return true;
        }
    }
    return false;
}

#endif
