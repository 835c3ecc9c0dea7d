// The dicts that say what a query or command acts on: fields, filters and queries.
#include <memory>

#include "farm/VxQuery.h"
#include "job/VxField.h"
#include "job/VxFilter.h"
#include "python/VxPyCallBudget.h"
#include "python/VxPyItems.h"
#include "python/VxPyJobDict.h"
#include "python/VxPyKeyTable.h"
#include "python/VxPyRecordList.h"

namespace {

// The first character of a text as a sign; an empty text leaves the sign as it is.
template <class Record>
void firstSign(Record& r, VxPyScalar& v, bool in) {
    if (in && v.text.length() > 0) r.sign(v.text.get(0));
}

const VxPyKeyTable<VxField>::Key fieldKeys[] = {
    // A leading ~ = > < % or * of the value is its sign.
    {"value", VxPyKind::Text, VxPyWay::In, VXPY_TEXT(VxField, value)},
    {"sign", VxPyKind::Text, VxPyWay::In, firstSign<VxField>},
};

const VxPyKeyTable<VxFilter>::Key filterKeys[] = {
    {"name", VxPyKind::Text, VxPyWay::In, VXPY_TEXT(VxFilter, name)},
    {"sign", VxPyKind::Text, VxPyWay::In, firstSign<VxFilter>},
    // A flag byte: the low 8 bits of the number.
    {"neg", VxPyKind::Integer, VxPyWay::In,
     [](VxFilter& r, VxPyScalar& v, bool in) {
         if (in) r.neg(static_cast<unsigned char>(v.number & 0xff));
     }},
};

// Reads a record by its key table, each text it takes counted in the call's budget (the
// record itself was counted as its list's item).
template <class Record>
bool readCounted(const VxPyKeyTable<Record>& table, PyObject* object, Record& record) {
    const VxPyCallBudget::Scope scope;
    VxPyCallBudget& budget = scope.budget();
    return table.read(object, record,
                      [&budget](const VxPyScalar& value) { return budget.text(value.text.length()); });
}

}  // namespace

VxField* _vx_py_dict_field(PyObject* object) {
    if (object == nullptr || !PyDict_Check(object)) return nullptr;
    static const VxPyKeyTable<VxField>& table = *new VxPyKeyTable<VxField>(fieldKeys);
    std::unique_ptr<VxField> field(new VxField());
    return readCounted(table, object, *field) ? field.release() : nullptr;
}

VxFilter* _vx_py_dict_filter(PyObject* object) {
    if (object == nullptr || !PyDict_Check(object)) return nullptr;
    static const VxPyKeyTable<VxFilter>& table = *new VxPyKeyTable<VxFilter>(filterKeys);
    std::unique_ptr<VxFilter> filter(new VxFilter());
    if (!readCounted(table, object, *filter)) return nullptr;
    // A fields list shared by many filters is built, and counted, for each of them.
    VxPyRef fields;
    if (!vxpy::sequenceAt(object, "fields", fields)) return nullptr;
    if (fields && !vxpy::readCountedRecords(fields.get(), filter->fields(), _vx_py_dict_field))
        return nullptr;
    return filter.release();
}

VxQuery* _vx_py_dict_query(PyObject* object) {
    if (object == nullptr || !PyDict_Check(object)) return nullptr;
    // Refused before anything is built when the plain lists already pass the call's budget.
    const VxPyCallBudget::Scope scope;
    if (!scope.budget().fitsRecords(vxpy::plainQuery(object))) return nullptr;
    std::unique_ptr<VxQuery> query(new VxQuery());
    VxPyRef fields, filters;
    if (!vxpy::sequenceAt(object, "fields", fields)) return nullptr;
    if (fields && !vxpy::readCountedRecords(fields.get(), query->fields(), _vx_py_dict_field)) return nullptr;
    if (!vxpy::sequenceAt(object, "filters", filters)) return nullptr;
    if (filters && !vxpy::readCountedRecords(filters.get(), query->filters(), _vx_py_dict_filter))
        return nullptr;
    return query.release();
}

VxQuery* _vx_py_parse_query(PyObject* object) {
    if (object == nullptr || !PyDict_Check(object)) return nullptr;
    VxPyRef fields, filters;
    if (!vxpy::sequenceAt(object, "fields", fields) || !vxpy::sequenceAt(object, "filters", filters))
        return nullptr;
    if (!fields && !filters) return nullptr;
    return _vx_py_dict_query(object);
}
