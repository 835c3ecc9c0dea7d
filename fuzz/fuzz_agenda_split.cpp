// The division of a job's agenda with its companion on any agenda and p-agenda: without a
// p-agenda, companion and job together hold every agenda item once, the job's in their
// order; with one, the companion's agenda equals the p-agenda and the job keeps the
// agenda minus the first namesake of each p-agenda item, in order (checked against the
// plain scan and removal per item).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "api/VxAgendaSplit.h"
#include "fuzz/FuzzCheck.h"

namespace {

// One byte per item: a name of a small alphabet, so that namesakes are common.
std::string nameOf(uint8_t byte) { return std::string(1, static_cast<char>('a' + byte % 16)); }

void fill(VxWorkList& list, const uint8_t* data, size_t size) {
    for (size_t i = 0; i < size; ++i) {
        VxWork* w = new VxWork();
        w->name(VxString(nameOf(data[i]).c_str()));
        w->id(static_cast<int>(i));
        list.pushOwned(w);
    }
}

}  // namespace

// Input: the agenda's bytes, a 0xFF byte, the p-agenda's bytes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096) return 0;
    size_t cut = 0;
    while (cut < size && data[cut] != 0xFF)
        ++cut;
    const size_t pstart = cut < size ? cut + 1 : size;
    VxWorkList agenda, pagenda, companion;
    fill(agenda, data, cut);
    fill(pagenda, data + pstart, size - pstart);
    const int n = agenda.length();
    vx_agenda_split(agenda, pagenda, companion);

    if (pagenda.length() == 0) {
        std::vector<int> seen(static_cast<size_t>(n), 0);
        for (VxWorkList* list : {&agenda, &companion})
            for (int i = 0; i < list->length(); ++i)
                ++seen[static_cast<size_t>(list->get(i)->id())];
        for (int count : seen)
            fuzzcheck::check(count == 1);
        for (int i = 1; i < agenda.length(); ++i)
            fuzzcheck::check(agenda.get(i - 1)->id() < agenda.get(i)->id());
        fuzzcheck::check(n > 2 ? companion.length() == 3 : agenda.length() == 0);
        return 0;
    }

    fuzzcheck::check(companion.length() == pagenda.length());
    for (int i = 0; i < pagenda.length() && i < companion.length(); ++i)
        fuzzcheck::check(companion.get(i)->name() == pagenda.get(i)->name());
    // The plain way: each p-agenda item removes the first remaining item of its name.
    std::vector<std::pair<std::string, int>> expect;
    for (size_t i = 0; i < cut; ++i)
        expect.emplace_back(nameOf(data[i]), static_cast<int>(i));
    for (size_t p = pstart; p < size; ++p)
        for (size_t i = 0; i < expect.size(); ++i)
            if (expect[i].first == nameOf(data[p])) {
                expect.erase(expect.begin() + static_cast<std::ptrdiff_t>(i));
                break;
            }
    fuzzcheck::check(agenda.length() == static_cast<int>(expect.size()));
    for (int i = 0; i < agenda.length() && i < static_cast<int>(expect.size()); ++i)
        fuzzcheck::check(agenda.get(i)->id() == expect[static_cast<size_t>(i)].second);
    return 0;
}
