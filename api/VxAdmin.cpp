// Administration of the farm: passwords, permissions, the supervisor's commands and modes,
// worker records, orders and updates, central preferences. Each function is a row of the
// one conversation (VxCallRows.h); the irregular ones build their request first.
#include <cstdio>

#include "api/VxAdminTesting.h"
#include "api/VxApi.h"
#include "api/VxApiLock.h"
#include "api/VxCall.h"
#include "api/VxCallRows.h"
#include "config/VxFlags.h"
#include "core/VxAddress.h"
#include "crypto/VxRsaPublicKey.h"
#include "expr/VxValue.h"
#include "farm/VxPropertyList.h"
#include "farm/VxResult.h"
#include "job/VxField.h"
#include "net/VxClient.h"

namespace {

// The key the supervisor decrypts passwords with.
const char* const kPasswordModulus = "3b8b69161b7da6ecf312fac1bc7800e98b691bc698b3c74ee9afcb4707855ce0";
const char* const kPasswordExponent = "5354f7e4";

// The supervisor's own commands, sent as one word.
const char* const kBackup = "backup_supervisor";
const char* const kReset = "reset_supervisor";
const char* const kResync = "resync_supervisor";
const char* const kConfigWorkers = "config_workers";
const char* const kRefreshWorkers = "refresh_workers";

// A row whose request carries content and whose reply brings nothing back.
int send(const VxCall::Row& row, VxPack& content) {
    // The content is lent by pointer, so it must live until run() returns. Helpers that need
    // something out of the reply use talk(), accepted() and reply() instead of run().
    VxCall call(row, &content);
    return call.run();
}

// A row whose request carries a string list of the given items.
int sendWords(const VxCall::Row& row, std::initializer_list<VxString> words) {
    VxStringList list;
    // Each word is copied into a string of its own that the list takes over. If one cannot be
    // added the function answers 0 before any contact, so a shortened list is never sent.
    for (const VxString& w : words)
        if (!list.pushOwned(new VxString(w))) return 0;
    return send(row, list);
}

// Takes no lock itself: vxisadmin and the callers of workerUpdate already hold VxApiLock. A failed
// conversation, a refusal, a reply of another type and a value other than "1" all come out as
// false, so false does not prove that the supervisor denied the user.
bool isAdmin(const VxString& user) {
    VxStringList list;
    if (!list.pushOwned(new VxString(user))) return false;
    VxCall call(vxrow::isadmin, &list);
    if (!call.talk() || !call.accepted()) return false;
    const VxValue* value = VxCall::contentAs<VxValue>(call.reply(), vxtype::VxValue);
    return value != nullptr && value->value() == "1";
}

// A worker order: the host names it reached, from a result or (older peers of the rows
// that allow it) a host list, appended to hosts.
int workerOrder(const VxCall::Row& row, VxOrder& order, VxHostnameList& hosts) {
    VxCall call(row, &order);
    if (!call.talk() || !call.accepted()) return 0;
    return _vx_worker_order_hand_over(call.reply(), hosts);
}

}  // namespace

// The result is tried first and the plain host list second. A reply holding neither gives 0 and
// leaves hosts as it was.
int _vx_worker_order_hand_over(VxMessage& reply, VxHostnameList& hosts) {
    if (VxResult* result = VxCall::contentAs<VxResult>(reply, vxtype::VxResult))
        return VxCall::moveList(result->hostnames(), hosts);
    if (VxHostnameList* list = VxCall::contentAs<VxHostnameList>(reply, vxtype::VxHostnameList))
        return VxCall::moveList(*list, hosts);
    return 0;
}

int _vx_admin_result_hand_over(VxMessage& reply, VxAdminResult& result) {
    VxAdminResult* in = VxCall::contentAs<VxAdminResult>(reply, vxtype::VxAdminResult);
    // The type is checked before the hand-over, so a reply of another type leaves result
    // untouched. A hand-over that fails also returns before the user list is replaced.
    if (in == nullptr || !VxCall::handOver(vxrow::adminorder, reply, result)) return 0;
    result.userlist().steal(in->userlist());
    return 1;
}

namespace {

// Shared by the user and group forms; a null group means the order names none. The callers hold
// the lock.
int permissions(const VxCall::Row& row, int action, const VxString& method, int value, const VxString* group,
                VxStringList& users) {
    if (users.length() == 0) return 0;
    VxAdminOrder order;
    order.action(action);
    order.method(method);
    order.value(value);
    if (group != nullptr) order.group(*group);
    order.userlist().copy(users);
    // The copy is checked by its length: if 3 users were given and 2 arrived in the order, nothing
    // is sent, so permissions are never changed for part of the list.
    if (order.userlist().length() != users.length()) return 0;
    VxCall call(row, &order);
    return call.run();
}

// A worker update, sent only when the current user is an administrator.
template <class L>
int workerUpdate(const VxCall::Row& row, const VxString& text, const VxString& host) {
    const VxString user = VxClient::currentuser();
    if (!isAdmin(user)) {
        std::fprintf(stderr, "ERROR: user[%s] is not a vexo admin\n", user.value());
        return 0;
    }
    // The text is read into a typed list here, because the request carries the list and not the
    // caller's text.
    L list;
    list.revert(text);
    VxCall call(row, &list);
    call.host(host);
    return call.run();
}

// Takes the content as a VxPack so that the string lists of the two deletes and the string hash of
// the variables share one path. The host has to be set before run(), which holds the conversation.
int workerList(const VxCall::Row& row, const VxString& host, VxPack& content) {
    VxCall call(row, &content);
    call.host(host);
    return call.run();
}

int supervisorMode(const char* set, const VxString& names) {
    const int flags = vx_supervisor_mode_flag_int(names);
    if (flags == 0) {
        // No conversation takes place on this path, so the reason has to be recorded here for
        // vxerror() to show it.
        VxCall::recordReason(VxString("no supervisor mode named"));
        return 0;
    }
    // The request is two words, the verb and the combined flags as one number in text form; the
    // names themselves are not sent.
    return sendWords(vxrow::supervisormode, {VxString(set), VxString(flags)});
}

// Preferences are lent to the request, which only reads them.
int preference(const VxCall::Row& row, const VxPreference& p) {
    // The cast is needed because the call takes a non-const pointer. A row whose call wrote to its
    // content would change the caller's const object.
    VxCall call(row, const_cast<VxPreference*>(&p));
    return call.run();
}

}  // namespace

// Builds the key anew from the two hex constants on each call and touches no client state, which
// is why it takes no lock.
VxString vxencryptpassword(const VxString& password) {
    VxRsaPublicKey key;
    key.n.hex(kPasswordModulus);
    key.e.hex(kPasswordExponent);
    return key.encrypt(password);
}

int vxupdatepassword(const VxString& user, const VxString& domain, const VxString& password) {
    VxApiLock lock;
    VxAdminOrder order;
    order.password(vxencryptpassword(password));
    // User and domain fall back separately: an empty user with domain "D" changes the current
    // user's password in "D", not in the host's own domain.
    order.username(user.length() > 0 ? user : VxClient::currentuser());
    order.userdomain(domain.length() > 0 ? domain : VxClient::currentdomain());
    VxCall call(vxrow::updatepassword, &order);
    return call.run();
}

int vxcheckpassword() {
    VxApiLock lock;
    VxCall call(vxrow::checkpassword);
    return call.run();
}

int vxadminuserperm(const VxString& method, int value, VxStringList& users) {
    VxApiLock lock;
    return permissions(vxrow::userperm, VX_ADMIN_ORDER_ACTION_MANAGE_USER, method, value, nullptr, users);
}

int vxadmingroupperm(const VxString& method, int value, const VxString& group, VxStringList& users) {
    VxApiLock lock;
    // The group's address is never null, so even an empty group name is set on the order.
    return permissions(vxrow::groupperm, VX_ADMIN_ORDER_ACTION_MANAGE_GROUP, method, value, &group, users);
}

int vxadmincommand(VxAdminOrder& order, VxAdminResult& result) {
    VxApiLock lock;
    VxCall call(vxrow::adminorder, &order);
    // A failed or refused conversation returns before the hand-over, so result keeps what it held.
    if (!call.talk() || !call.accepted()) return 0;
    return _vx_admin_result_hand_over(call.reply(), result);
}

int vxadmincommand(const VxString& word) {
    VxApiLock lock;
    return sendWords(vxrow::admincommand, {word});
}

// These five take no lock of their own; the one-word vxadmincommand they call takes it.
int vxbackup() { return vxadmincommand(VxString(kBackup)); }
// Not to be confused with the two-argument vxreset in VxApi.h, which is a job command: this one
// sends the supervisor its reset word.
int vxreset() { return vxadmincommand(VxString(kReset)); }
int vxresync() { return vxadmincommand(VxString(kResync)); }
int vxconfigworkers() { return vxadmincommand(VxString(kConfigWorkers)); }
// The word sent asks for a refresh of the workers, although the function's name speaks of
// capturing hosts.
int vxcapturehosts() { return vxadmincommand(VxString(kRefreshWorkers)); }

int vxsupervisorsetmode(const VxString& names) {
    VxApiLock lock;
    return supervisorMode("set", names);
}

int vxsupervisorunsetmode(const VxString& names) {
    VxApiLock lock;
    return supervisorMode("unset", names);
}

bool vxisadmin(const VxString& user) {
    VxApiLock lock;
    return isAdmin(user);
}

int vxsendworkerconfig(VxConfigHash& configs) {
    VxApiLock lock;
    return send(vxrow::sendworkerconfig, configs);
}

// vxremovehost in VxApi.h forwards here, so a change reaches its callers too.
int vxworkerdelete(VxStringList& names) {
    VxApiLock lock;
    return send(vxrow::workerdelete, names);
}

int vxworkerundelete(VxStringList& names) {
    VxApiLock lock;
    return send(vxrow::workerundelete, names);
}

int vxupdateresource(VxResourceList& resources) {
    VxApiLock lock;
    return send(vxrow::updateresource, resources);
}

int vxworkerqueue(VxOrder& order, VxHostnameList& hosts) {
    VxApiLock lock;
    return workerOrder(vxrow::workerqueue, order, hosts);
}

int vxworkerlock(VxOrder& order, VxHostnameList& hosts) {
    VxApiLock lock;
    return workerOrder(vxrow::workerlock, order, hosts);
}

int vxworkerreboot(VxOrder& order, VxHostnameList& hosts) {
    VxApiLock lock;
    return workerOrder(vxrow::workerreboot, order, hosts);
}

int vxworkershutdown(VxOrder& order, VxHostnameList& hosts) {
    VxApiLock lock;
    return workerOrder(vxrow::workershutdown, order, hosts);
}

// Builds the order that the other vxworkerlock expects from its caller: the lock text plus a
// single filter with a single field.
int vxworkerlock(VxString& lockText, const VxString& host) {
    VxApiLock lock;
    VxOrder order;
    order.lock(lockText);
    // A worker is picked by its address when the text is one (the address's 32-bit value
    // as signed decimal, the first octet most significant), else by its name.
    VxFilter* filter = nullptr;
    if (VxAddress::isaddress(host)) {
        VxAddress address;
        address.copy(host);
        filter = new VxFilter(VxString("address"));
        if (!filter->fields().pushOwned(new VxField(VxString(address.value())))) filter = nullptr;
    } else {
        filter = new VxFilter(VxString("name"));
        if (!filter->fields().pushOwned(new VxField(host))) filter = nullptr;
    }
    // Without its filter the order would no longer name the worker, so it is given up here before
    // any contact.
    if (filter == nullptr || !order.filters().pushOwned(filter)) return 0;
    // workerOrder needs a list to append the reached host names to; this form has no parameter to
    // return them in, so they are dropped.
    VxHostnameList discarded;
    return workerOrder(vxrow::workerlock, order, discarded);
}

int vxworkerupdateresources(VxString& text, const VxString& host) {
    // Covers both conversations of workerUpdate, but the lock is let go while each one waits, so
    // calls of other threads may run between the administrator question and the update.
    VxApiLock lock;
    return workerUpdate<VxResourceList>(vxrow::updateworkerresources, text, host);
}

int vxworkerupdateproperties(VxString& text, const VxString& host) {
    VxApiLock lock;
    return workerUpdate<VxPropertyList>(vxrow::updateworkerproperties, text, host);
}

int vxdeleteworkerresources(const VxString& host, VxStringList& names) {
    VxApiLock lock;
    return workerList(vxrow::deleteworkerresources, host, names);
}

int vxdeleteworkerproperties(const VxString& host, VxStringList& names) {
    VxApiLock lock;
    return workerList(vxrow::deleteworkerproperties, host, names);
}

int vxworkerupdatevars(VxStringHash& vars, const VxString& host) {
    VxApiLock lock;
    return workerList(vxrow::workerupdatevars, host, vars);
}

int vx_set_preference(const VxPreference& p) {
    VxApiLock lock;
    return preference(vxrow::setpreference, p);
}

int vx_delete_preference(const VxPreference& p) {
    VxApiLock lock;
    return preference(vxrow::deletepreference, p);
}
