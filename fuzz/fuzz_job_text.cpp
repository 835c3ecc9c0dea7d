// The text readers of the job model over arbitrary bytes: job and work ids, status and
// state names, the status tally, reservations and their list and hash. None may fault or
// read past the text, and what each prints must read back where the form allows it.
#include <cstdint>
#include <cstdlib>

#include "core/VxString.h"
#include "core/VxStringList.h"
#include "expr/VxExpression.h"
#include "job/VxJobId.h"
#include "job/VxReservation.h"
#include "job/VxReservationHash.h"
#include "job/VxReservationList.h"
#include "job/VxState.h"
#include "job/VxStatus.h"
#include "job/VxStatusTally.h"
#include "job/VxWorkId.h"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

// A full name that the reservation reader takes back as one token.
bool oneToken(const VxString& text) {
    VxStringList tokens;
    VxExpression::tokenize(text, tokens);
    return tokens.length() == 1 && *tokens.get(0) == text;
}

void reservation(const VxString& text) {
    VxReservation r(text);
    const VxString printed = r.fullname();
    if (!oneToken(r.resname()) || r.count() < 0) return;
    VxReservation back(printed);
    check(back.cls() == r.cls() && back.name() == r.name());
    check(back.fullname() == printed);
    if (r.cls() == VxResourceClass::Host) {
        check(back.count() == r.count() && back.greediness() == r.greediness());
        check(back.maximum() == r.maximum());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 65536) return 0;
    const VxString text(reinterpret_cast<const char*>(data), static_cast<int>(size));

    const VxJobId job(text);
    const VxJobId jobBack(job.value());
    check(jobBack.id() == job.id());
    const int subid = job.subid();
    check(jobBack.subid() == (subid >= 0 || subid == VxJobId::AnySubjob ? subid : VxJobId::NoSubjob));

    const VxWorkId work(text);
    const VxWorkId workBack(work.value());
    check(workBack.id() == work.id() && workBack.name() == work.name());

    const VxStatus status(text);
    check(status.none() || status.value() == text);
    const VxState state(text);
    check(state.integervalue() == 0 || state.value() == text);

    VxStatusTally tally;
    tally.revert(text);
    check(!tally.convert().haschar('-'));  // digit runs only: no counter is negative
    VxStatusTally tallyBack;
    tallyBack.revert(tally.convert());
    check(tallyBack.convert() == tally.convert());

    reservation(text);

    VxReservationList list;
    list.revert(text);
    VxReservationHash hash;
    hash.revert(text);
    check(hash.length() <= list.length());
    check(list.convert().length() >= 0 && hash.convert().length() >= 0);
    for (int i = 0; i < list.length(); ++i) {
        const VxString key = list.get(i)->resname();
        if (!key.haschar('\0')) check(hash.get(key) != nullptr);
    }
    return 0;
}
