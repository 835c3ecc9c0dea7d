#include "api/VxAgendaSplit.h"

#include "core/VxIntHash.h"

namespace {

// Takes the first count[name] items of each name out of agenda, keeping the order of
// the rest: what removing each p-agenda item's first namesake in turn leaves, in one
// pass instead of a scan and a removal per item.
void removeNamesakes(VxWorkList& agenda, const VxWorkList& pagenda) {
    VxIntHash count;
    for (int i = 0; i < pagenda.length(); ++i) {
        const VxWork* item = pagenda.get(i);
        if (item != nullptr) count.set(count.get(item->name()) + 1, new VxString(item->name()));
    }
    const int n = agenda.length();
    int kept = 0;
    for (int i = 0; i < n; ++i) {
        VxWork* item = agenda.get(i);
        const int left = item != nullptr ? count.get(item->name()) : 0;
        if (left > 0) {
            count.set(left - 1, new VxString(item->name()));
            delete item;
        } else {
            agenda.set(item, kept++);
        }
    }
    // The slots behind the kept items hold pointers already moved or deleted.
    while (agenda.length() > kept)
        agenda.pop();
}

}  // namespace

void vx_agenda_split(VxWorkList& agenda, const VxWorkList& pagenda, VxWorkList& companion) {
    companion.clear();
    if (pagenda.length() > 0) {
        for (int i = 0; i < pagenda.length(); ++i) {
            const VxWork* item = pagenda.get(i);
            if (!companion.pushOwned(item != nullptr ? new VxWork(*item) : new VxWork())) break;
        }
        removeNamesakes(agenda, pagenda);
    } else if (agenda.length() > 2) {
        companion.pushOwned(agenda.remove(0));
        companion.pushOwned(agenda.remove(agenda.length() - 1));
        companion.pushOwned(agenda.remove(agenda.length() / 2));
    } else {
        companion.steal(agenda);
    }
}
