#ifndef VX_NET_VXSELECTIONANSWER_H
#define VX_NET_VXSELECTIONANSWER_H

#include "core/VxHostname.h"
#include "core/VxString.h"

class VxMessage;

// How the supervisor selection reads what other hosts answer: a redirect, the first
// answer to a discovery broadcast, and every answer findSupervisor collects. Nothing here
// authenticates a sender (any host on the network may answer); these only take what the
// answer may decide and nothing more.

// The host a redirect reply names. True with host set when the content is a VxHostname;
// false when there is no content or content of another class (the selection then fails).
// The port the content carries is not returned: the target is asked on the procedure's
// own port.
bool vx_redirect_host(const VxMessage& reply, VxString& host);

// The sender of a discovery answer as dotted text, appended to hosts (port 0) unless a
// host of exactly that name is listed already. The answer's content is not read.
VxString vx_discovered_host(const VxMessage& answer, VxHostnameList& hosts);

// An answer to findSupervisor's broadcast: when its content is a VxDomain and no entry of
// list has the sender's dotted address as its name, appends that address with port 0 and
// the domain's id. True when it was appended.
bool vx_found_supervisor(const VxMessage& answer, VxHostnameList& list);

#endif
