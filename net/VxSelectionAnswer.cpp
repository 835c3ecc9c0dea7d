/*
 * Reads from an answer the host it names or the sender's address, scanning the list by exact name
 * so that a repeated answer adds no second entry.
 */
#include "net/VxSelectionAnswer.h"

#include "core/VxTypeCodes.h"
#include "net/VxDomain.h"
#include "net/VxMessage.h"

namespace {

bool listed(const VxHostnameList& hosts, const VxString& name) {
    for (int i = 0; i < hosts.length(); ++i) {
        const VxHostname* h = hosts.get(i);
        if (h != nullptr && h->host() == name) return true;
    }
    return false;
}

}  // namespace

bool vx_redirect_host(const VxMessage& reply, VxString& host) {
    VxPack* content = reply.content();
    // The type code must match before the static_cast below, which checks nothing itself; on
    // false, host keeps its old value.
    if (content == nullptr || content->type() != vxtype::VxHostname) return false;
    host = static_cast<VxHostname*>(content)->host();
    return true;
}

VxString vx_discovered_host(const VxMessage& answer, VxHostnameList& hosts) {
    VxString text = answer.address().stringvalue();
    if (!listed(hosts, text)) hosts.pushOwned(new VxHostname(text, 0));
    return text;
}

bool vx_found_supervisor(const VxMessage& answer, VxHostnameList& list) {
    VxPack* content = answer.content();
    if (content == nullptr || content->type() != vxtype::VxDomain) return false;
    VxString text = answer.address().stringvalue();
    // A repeat from a listed sender leaves the first entry's domain id as it was.
    if (listed(list, text)) return false;
    list.pushOwned(new VxHostname(text, 0, static_cast<VxDomain*>(content)->id()));
    return true;
}
