#ifndef VX_FARM_VXQUERY_H
#define VX_FARM_VXQUERY_H

#include "core/VxPack.h"
#include "job/VxField.h"
#include "job/VxFilter.h"

class VxFieldTable;

// The request of a job or host query: the names of the record fields to return and the
// conditions to select by; all filters are sent, how they combine is the supervisor's.
//
// Record: binary fields fields 2, then filters 1 (nested lists); XML elements
// "field_list", then "filter_list". Either order of the two fields decodes.
class VxQuery : public VxPack {
public:
    VxQuery() = default;
    VxQuery(const VxQuery& other) : VxPack() { copy(other); }
    VxQuery& operator=(const VxQuery& other) { return copy(other); }
    // Deep copies of the other's fields, then of its filters, each replacing this query's.
    VxQuery& copy(const VxQuery& other);

    VxFieldList& fields() { return _fields; }
    const VxFieldList& fields() const { return _fields; }
    VxFilterList& filters() { return _filters; }
    const VxFilterList& filters() const { return _filters; }

    int type() override;
    VxString typeXML() override;

protected:
    const VxFieldTable& fieldTable() const override;

private:
    VxFieldList _fields;
    VxFilterList _filters;
};

#endif
