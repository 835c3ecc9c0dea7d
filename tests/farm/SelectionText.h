#ifndef VX_TESTS_FARM_SELECTIONTEXT_H
#define VX_TESTS_FARM_SELECTIONTEXT_H

#include <string>

#include "job/VxField.h"
#include "job/VxFilter.h"

// Fields and filters as comparable text: a field is its sign (when set) and value, a
// filter "name sign [!] (fields)".

inline std::string fieldText(const VxField& f) {
    std::string out;
    if (f.sign() != 0) out += f.sign();
    return out + std::string(f.value().value(), static_cast<size_t>(f.value().length()));
}

inline std::string fieldsText(const VxFieldList& fields) {
    std::string out;
    for (int i = 0; i < fields.length(); ++i)
        out += (i ? "," : "") + fieldText(*fields.get(i));
    return out;
}

inline std::string filtersText(const VxFilterList& filters) {
    std::string out;
    for (int i = 0; i < filters.length(); ++i) {
        const VxFilter& f = *filters.get(i);
        out += (i ? "; " : "") + std::string(f.name().value(), static_cast<size_t>(f.name().length())) + " " +
               std::string(1, f.sign()) + (f.neg() ? " !" : "") + " (" + fieldsText(f.fields()) + ")";
    }
    return out;
}

// Two filters: one negated, one with the sign ">".
inline void fillFilters(VxFilterList& filters) {
    VxFilter* user = new VxFilter("user", "ann");
    user->neg(1);
    filters.push(user);
    filters.push(new VxFilter("priority", '>', "50"));
}

#endif
