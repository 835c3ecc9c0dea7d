#ifndef VX_JOB_VXPOST_H
#define VX_JOB_VXPOST_H

#include "core/VxAddress.h"
#include "core/VxContainer.h"
#include "core/VxList.h"
#include "core/VxPack.h"
#include "core/VxString.h"
#include "job/VxCallback.h"

class VxFieldTable;

// A client's wait for events. The waiting client listens on a port of its own and sends
// the supervisor a post with its job's id (-1 outside a job instance), the port and the
// trigger expression; when the triggers fire, a post comes back to that port. The
// supervisor fills in the address and the post's id.
//
// Record: binary fields pid 2, id 1, port 4, triggers 5, address 3 (nested), in that
// order; the XML form writes the same in the same order.
class VxPost : public VxPack {
public:
    VxPost() : _pid(-1), _id(-1), _port(-1) {}
    VxPost(const VxPost& other) : VxPost() { copy(other); }
    VxPost& operator=(const VxPost& other) { return copy(other); }
    ~VxPost() override;

    VxPost& copy(const VxPost& other);

    int pid() const { return _pid; }
    int pid(int pid) { return _pid = pid; }
    int id() const { return _id; }
    int id(int id) { return _id = id; }
    int port() const { return _port; }
    int port(int port) { return _port = port; }
    const VxString& triggers() const { return _triggers; }
    void triggers(const VxString& triggers) { _triggers = triggers; }
    // That many bytes (fewer than 1 clear; a null source changes nothing).
    void triggers(const char* bytes, int n) { _triggers.copy(bytes, n); }
    const VxAddress& address() const { return _address; }
    const VxAddress& address(const VxAddress& address) { return _address = address; }

    // A callback of the language "post" that notifies this post's address and port
    // ("10.1.2.3:5000") for its owner and triggers; the post's id is not carried.
    VxCallback callback() const;

    int type() override;
    VxString typeXML() override;

protected:
    const VxFieldTable& fieldTable() const override;

private:
    int _pid;
    int _id;
    int _port;
    VxString _triggers;
    VxAddress _address;
};

VX_CONTAINER(VxPostList, VxList, VxPost){};

#endif
