// The farm's administration: rights, passwords, the supervisor's commands, worker locks,
// global resources, users and central preferences. Everyone who asks is an administrator
// of the farm, and so is "admin"; everyone else is not.
#include <memory>
#include <string>
#include <vector>

#include "config/VxConfig.h"
#include "core/VxOldError.h"
#include "core/VxStringList.h"
#include "expr/VxValue.h"
#include "farm/VxAccess.h"
#include "farm/VxAdminOrder.h"
#include "farm/VxAdminResult.h"
#include "farm/VxDbField.h"
#include "farm/VxOrder.h"
#include "farm/VxPreference.h"
#include "farm/VxResourceList.h"
#include "farm/VxResult.h"
#include "net/VxMessage.h"
#include "net/VxTags.h"
#include "tests/support/peer/Farm.h"

namespace {

// The farm's global resources, changed by updates.
VxResourceList& resources() {
    // Built at the first call and kept for the life of the process, so an update made by one
    // request is seen by the next.
    static VxResourceList* list = [] {
        auto* l = new VxResourceList();
        l->pushOwned(new VxResource(VxResourceClass::Global, VxString("tokens"), 4, 1));
        l->pushOwned(new VxResource(VxResourceClass::License, VxString("render"), 10, 0));
        return l;
    }();
    return *list;
}

// The central preferences set so far, in order.
std::vector<std::unique_ptr<VxPreference>>& preferences() {
    // The order matters: getPreferences numbers the rows it sends by position in this vector.
    static std::vector<std::unique_ptr<VxPreference>> stored;
    return stored;
}

// Null both when the request carries no content and when its content is of another class, so one
// null check in a handler covers the two cases. The pointer still belongs to the request; what a
// handler wants to keep, it must copy.
template <class T>
T* contentOf(const VxMessage& request) {
    return dynamic_cast<T*>(request.content());
}

// Serves the tags whose effect the farm does not model: the client gets Ok without content and
// nothing is changed.
PeerAction ok(Farm&, const VxMessage&) { return PeerAction::reply(vxtag::Ok); }

PeerAction fail(const char* why) { return PeerAction::reply(vxtag::Error, new VxOldError(VxString(why))); }

// Looks at the first name of the list sent; a missing or empty list counts as an empty name. The
// verdict travels as text under the Ok tag, so "not an administrator" is a normal answer and not
// an error. With request.user() "ann", asking for "ann" or "admin" gives "1" and asking for "bob"
// gives "0".
PeerAction isAdmin(Farm&, const VxMessage& request) {
    const VxStringList* users = contentOf<VxStringList>(request);
    const VxString user = users != nullptr && users->length() > 0 ? *users->get(0) : VxString();
    // The length check keeps an empty name from matching a request whose own user is empty too.
    const bool admin = user == VxString("admin") || (user.length() > 0 && user == request.user());
    return PeerAction::reply(vxtag::Ok, new VxValue(VxString(admin ? "1" : "0")));
}

// Two users: ann with two groups, bob with none.
PeerAction users(Farm&, const VxMessage&) {
    auto* list = new VxAccessList();
    struct Group {
        const char* name;
        int access;
    };
    // Builds one user with its group grants and hands it to list, which goes to the reply as its
    // content.
    auto add = [list](const char* name, int access, std::initializer_list<Group> groups) {
        auto* user = new VxAccess();
        user->name(VxString(name));
        user->access(access);
        for (const Group& g : groups) {
            auto* grant = new VxGroupAccess();
            grant->name(VxString(g.name));
            grant->access(g.access);
            user->groupaccess().pushOwned(grant);
        }
        list->pushOwned(user);
    };
    add("ann", 5, {{"lighting", 3}, {"comp", 7}});
    add("bob", 1, {});
    return PeerAction::reply(vxtag::Ok, list);
}

PeerAction listResources(Farm&, const VxMessage&) {
    auto* list = new VxResourceList();
    for (int i = 0; i < resources().length(); ++i) {
        // The reply deletes its content once packed, so it gets a new list of copies; sending
        // resources() itself would destroy the farm's own list.
        auto* copy = new VxResource();
        copy->copy(*resources().get(i));
        list->pushOwned(copy);
    }
    return PeerAction::reply(vxtag::Ok, list);
}

// Each resource sent replaces the used and total counts of the one of its name, or joins.
PeerAction updateResources(Farm&, const VxMessage& request) {
    const VxResourceList* sent = contentOf<VxResourceList>(request);
    if (sent == nullptr) return fail("no resources");
    // The stored list is searched afresh for each resource sent, so a new name sent twice in one
    // request joins once and its second entry then updates the first.
    for (int i = 0; i < sent->length(); ++i) {
        const VxResource* r = sent->get(i);
        VxResource* held = nullptr;
        // Matches by name alone and stops at the first hit; the resource class is not compared.
        for (int k = 0; k < resources().length() && held == nullptr; ++k)
            if (resources().get(k)->resname() == r->resname()) held = resources().get(k);
        // The resource sent belongs to the request, so a copy joins the farm's list.
        if (held == nullptr) {
            held = new VxResource();
            held->copy(*r);
            resources().pushOwned(held);
        }
        // On a resource already held just these two counts change, and its class stays as it was.
        // One that has just joined passes here as well and gets the values it already has.
        held->used(r->used());
        held->total(r->total());
    }
    return PeerAction::reply(vxtag::Ok);
}

// The workers an order (queue, lock, reboot, shut down) reaches: the fields of its "name"
// filters, else all of the farm's.
PeerAction workerOrder(Farm&, const VxMessage& request) {
    const VxOrder* order = contentOf<VxOrder>(request);
    if (order == nullptr) return fail("no order");
    auto* result = new VxResult();
    // Fields of several "name" filters add up in order, and the names are not checked against the
    // farm's workers: a filter with w3 and w4 answers with the hosts w3 and w4.
    for (int i = 0; i < order->filters().length(); ++i) {
        const VxFilter* filter = order->filters().get(i);
        if (filter->name() != VxString("name")) continue;
        for (int k = 0; k < filter->fields().length(); ++k)
            result->hostnames().pushOwned(new VxHostname(filter->fields().get(k)->value(), 50011));
    }
    // Depends on the order having no filter whatever, not on the result being empty: an order
    // whose filters all have other names is answered with no hosts.
    if (order->filters().length() == 0) {
        result->hostnames().pushOwned(new VxHostname(VxString("w1"), 0));
        result->hostnames().pushOwned(new VxHostname(VxString("w2"), 50011));
    }
    return PeerAction::reply(vxtag::Ok, result);
}

// An administration order answers with the users it names and its workers as hosts.
PeerAction adminOrder(Farm&, const VxMessage& request) {
    const VxAdminOrder* order = contentOf<VxAdminOrder>(request);
    if (order == nullptr) return fail("no order");
    auto* result = new VxAdminResult();
    // Copied because the order belongs to the request, while the result is deleted with the reply.
    // Nothing in the farm's state changes.
    result->userlist().copy(order->userlist());
    for (int i = 0; i < order->workers().length(); ++i)
        result->hostnames().pushOwned(new VxHostname(*order->workers().get(i), 0));
    return PeerAction::reply(vxtag::Ok, result);
}

// These five fields are the identity of a stored preference. Value and mandate are left out, so
// setting the same place again replaces them. Both parameters are const references so that type()
// gives the preference's kind rather than its record class.
bool samePlace(const VxPreference& a, const VxPreference& b) {
    return a.type() == b.type() && a.entity_path() == b.entity_path() && a.tier() == b.tier() &&
           a.preset() == b.preset() && a.user() == b.user();
}

PeerAction setPreference(Farm&, const VxMessage& request) {
    const VxPreference* p = contentOf<VxPreference>(request);
    if (p == nullptr) return fail("no preference");
    for (auto& held : preferences()) {
        if (samePlace(*held, *p)) {
            // Overwriting in place keeps the preference's position, and with it the id
            // getPreferences reports. It also keeps each place in the store at most once, which
            // deletePreference relies on when it stops at its first match.
            held->copy(*p);
            return PeerAction::reply(vxtag::Ok);
        }
    }
    preferences().emplace_back(new VxPreference(*p));
    return PeerAction::reply(vxtag::Ok);
}

PeerAction deletePreference(Farm&, const VxMessage& request) {
    const VxPreference* p = contentOf<VxPreference>(request);
    if (p == nullptr) return fail("no preference");
    for (auto at = preferences().begin(); at != preferences().end(); ++at) {
        if (samePlace(**at, *p)) {
            // erase invalidates the iterator, so the loop must be left at once. Later preferences
            // move up by one, which lowers their ids.
            preferences().erase(at);
            return PeerAction::reply(vxtag::Ok);
        }
    }
    return fail("no such preference");
}

// One row per stored preference of the type and entity path asked: its texts, the
// mandate as a TINY and its place in the store as a LONG.
PeerAction getPreferences(Farm&, const VxMessage& request) {
    // The pointer to const matters for type() here as it does for the stored preferences below.
    // When nothing matches, the answer is still Ok, with no rows.
    const VxPreference* asked = contentOf<VxPreference>(request);
    if (asked == nullptr) return fail("no preference");
    auto* rows = new VxDbRows();
    int id = 0;
    for (const auto& held : preferences()) {
        // The kind is read through a const reference: type() of a record is its class.
        const VxPreference* p = held.get();
        // Counted before the filter, so an id is the place in the whole store: if the first and
        // third of three preferences match, their rows carry 1 and 3.
        ++id;
        if (p->type() != asked->type() || p->entity_path() != asked->entity_path()) continue;
        auto* row = new VxDbRow();
        // Captures the pointer to the current row by value; every text column gets the same field
        // type, 253.
        auto text = [row](const char* name, const VxString& value) {
            row->pushOwned(new VxDbField(VxString(name), 253, value));
        };
        row->pushOwned(new VxDbField(VxString("id"), 3, VxString(id)));
        text("type", p->type());
        text("entity_path", p->entity_path());
        text("entity_value", p->entity_value());
        text("tier", p->tier());
        text("preset", p->preset());
        text("user", p->user());
        // The cast to int selects the same VxString constructor that the id column uses.
        row->pushOwned(new VxDbField(VxString("mandate"), 1, VxString(static_cast<int>(p->mandate()))));
        rows->pushOwned(row);
    }
    return PeerAction::reply(vxtag::Ok, rows);
}

// The supervisor's own configuration.
PeerAction supervisorConfig(Farm&, const VxMessage&) {
    // Made anew for each request because the reply deletes it after packing; the two options are
    // fixed.
    auto* section = new VxConfig();
    section->option(VxString("supervisor_max_jobs"), VxString("100"));
    section->option(VxString("supervisor_log"), VxString("/var/log/supervisor"));
    return PeerAction::reply(vxtag::Ok, section);
}

// Constructing this constant runs the lambda during static initialisation, before a request can be
// served. A new handler needs its row here, and a tag may appear once per service, since a second
// row for the same pair is not stored.
const Farm::Registrar rows([] {
    Farm::on(PeerService::Supervisor, vxtag::SupervisorConfig, supervisorConfig);
    for (int tag :
         {vxtag::SetPermissions, vxtag::DeleteWorker, vxtag::SendWorkerConfig, vxtag::UpdatePassword,
          vxtag::SupervisorMode, vxtag::AdminCommand, vxtag::CheckPassword, vxtag::UndeleteWorker})
        Farm::on(PeerService::Supervisor, tag, ok);
    for (int tag : {vxtag::QueueWorkers, vxtag::LockWorkers, vxtag::RebootWorkers, vxtag::ShutdownWorkers})
        Farm::on(PeerService::Supervisor, tag, workerOrder);
    Farm::on(PeerService::Supervisor, vxtag::IsAdmin, isAdmin);
    Farm::on(PeerService::Supervisor, vxtag::Users, users);
    Farm::on(PeerService::Supervisor, vxtag::Resources, listResources);
    Farm::on(PeerService::Supervisor, vxtag::UpdateResource, updateResources);
    Farm::on(PeerService::Supervisor, vxtag::AdminOrder, adminOrder);
    Farm::on(PeerService::Supervisor, vxtag::GetPreferences, getPreferences);
    Farm::on(PeerService::Supervisor, vxtag::SetPreference, setPreference);
    Farm::on(PeerService::Supervisor, vxtag::DeletePreference, deletePreference);
    // These rows are under the Worker service. The service is part of the key, so they do not
    // answer the same tags arriving on the supervisor's port.
    for (int tag : {vxtag::UpdateWorkerVariables, vxtag::UpdateWorkerProperties, vxtag::UpdateWorkerResources,
                    vxtag::DeleteWorkerProperties, vxtag::DeleteWorkerResources})
        Farm::on(PeerService::Worker, tag, ok);
});

}  // namespace
