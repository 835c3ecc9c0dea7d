// The farm texts over arbitrary bytes: resources, reservations counted against them, and
// properties, through their records and containers. The input is cut at its first two
// NUL bytes into a resource, a reservation and a property slice. Nothing may fault, hang
// or read past a text, whatever counts the texts ask for.
#include <cstdint>
#include <cstring>

#include "core/VxString.h"
#include "core/VxStringHash.h"
#include "farm/VxProperty.h"
#include "farm/VxPropertyHash.h"
#include "farm/VxPropertyList.h"
#include "farm/VxResource.h"
#include "farm/VxResourceHash.h"
#include "farm/VxResourceList.h"

namespace {

// The next slice of [p, end): up to the next NUL byte, or the rest.
VxString slice(const char*& p, const char* end) {
    const char* nul = static_cast<const char*>(std::memchr(p, 0, static_cast<size_t>(end - p)));
    const char* stop = nul ? nul : end;
    VxString text(p, static_cast<int>(stop - p));
    p = nul ? nul + 1 : end;
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 65536) return 0;
    const char* p = reinterpret_cast<const char*>(data);
    const char* end = p + size;
    const VxString resources = slice(p, end);
    const VxString reservations = slice(p, end);
    const VxString properties = slice(p, end);

    VxResource resource(resources);
    (void)resource.fullname();
    (void)resource.simplename();
    (void)resource.avail();

    VxResourceList list;
    list.revert(resources);
    (void)list.convert();
    (void)list.simpleconvert();

    VxResourceHash hash;
    hash.revert(resources);
    const VxString printed = hash.convert();
    (void)hash.simpleconvert();
    (void)hash.works(reservations);
    (void)hash.check(reservations);
    hash.accept(reservations);
    hash.accept(reservations);
    hash.release(reservations);
    const VxString counted = hash.simpleconvert();
    VxResourceHash back;
    back.revert(counted);
    hash.reset();
    hash.revert(printed);

    VxStringHash state;
    VxProperty property(properties);
    (void)property.fullname();
    property.refresh(state);
    VxPropertyHash phash;
    phash.revert(properties);
    (void)phash.convert();
    (void)phash.simpleconvert();
    VxPropertyList plist;
    plist.revert(properties);
    (void)plist.convert();
    (void)plist.simpleconvert();
    for (int i = 0; i < plist.length(); ++i)
        plist.get(i)->refresh(state);
    VxPropertyHash copied(phash);
    phash = copied;
    return 0;
}
