/*
 * Keeps one process-wide table from service and request tag to handler; registrars fill it through
 * on(), and answer() looks a request up and runs its handler on this farm.
 */
#include "tests/support/peer/Farm.h"

#include <map>
#include <string>
#include <utility>

namespace {

struct Table {
    std::map<std::pair<int, int>, Farm::Handler> rows;
    std::string duplicate;
};

// Built on first use: registrars of other files run during static initialisation.
Table& table() {
    static Table t;
    return t;
}

}  // namespace

Farm::Registrar::Registrar(void (*addRows)()) { addRows(); }

void Farm::on(PeerService service, int tag, Handler handler) {
    Table& t = table();
    // emplace leaves an existing row alone, so the first handler of a pair stays, and the text
    // keeps the first repeated pair.
    if (!t.rows.emplace(std::make_pair(static_cast<int>(service), tag), handler).second &&
        t.duplicate.empty())
        t.duplicate = std::string(peerServiceName(service)) + "/" + std::to_string(tag);
}

const char* Farm::duplicate() { return table().duplicate.c_str(); }

bool Farm::answer(PeerService service, const VxMessage& request, PeerAction& out) {
    const auto row = table().rows.find(std::make_pair(static_cast<int>(service), request.tag()));
    if (row == table().rows.end()) return false;
    out = row->second(*this, request);
    return true;
}
