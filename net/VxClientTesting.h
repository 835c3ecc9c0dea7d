#ifndef VX_NET_VXCLIENTTESTING_H
#define VX_NET_VXCLIENTTESTING_H

class VxClient;
class VxMessage;

// For tests and fuzzing only: what converse (or, when polled, poll) does with the bytes
// of one received reply, without a connection: unpacks them into reply as a reused reply
// is unpacked, then applies the tag rules (pauses through VxTime::sleep_seconds, the
// rejected flag, the rejection line naming the host "peer"). Returns the exchange's result.
bool _vx_client_reply(VxClient& client, const char* bytes, int length, VxMessage& reply, bool polled);

#endif
