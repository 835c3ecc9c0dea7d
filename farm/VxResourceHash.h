#ifndef VX_FARM_VXRESOURCEHASH_H
#define VX_FARM_VXRESOURCEHASH_H

#include "core/VxContainer.h"
#include "core/VxHash.h"
#include "core/VxString.h"
#include "farm/VxResource.h"

// A host's or the farm's resources keyed by full name ("host.processors"), against which
// reservation texts are counted.
VX_CONTAINER(VxResourceHash, VxHash, VxResource) {
public:
    VxResourceHash() = default;

    // Replaces the contents by the resources of a comma list, each under its full name;
    // a later item for the same resource replaces an earlier one.
    void revert(const VxString& text);
    // The resource texts joined by ",", in slot order; simpleconvert with used "/" total.
    VxString convert() const;
    VxString simpleconvert() const;

    // Whether every reservation of the text finds a resource that could ever hold it
    // (works) or can hold it now (check); an empty text is true.
    bool works(const VxString& reservations) const;
    bool check(const VxString& reservations) const;
    // Counts the reservations of the text in or out of their resources; those without a
    // resource are passed over. Return 1.
    int accept(const VxString& reservations);
    int release(const VxString& reservations);
    // Frees every resource.
    void reset();
};

#endif
