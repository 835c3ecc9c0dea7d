#ifndef VX_FARM_VXMODIFYCOMMAND_H
#define VX_FARM_VXMODIFYCOMMAND_H

#include "job/VxCommand.h"
#include "job/VxField.h"
#include "job/VxJob.h"

class VxFieldTable;

// A command that changes attributes of the selected jobs: one field per attribute names
// it (its value text, "priority" for instance), and the job carries the new values.
//
// Record: the command's nine fields, then the job 10 (nested job) and the field list 11,
// in that order though the fields are declared first; XML: the command's elements, then
// "job" and "fields". The job nests through its children, so the record nesting bound
// of the decoder holds here too.
class VxModifyCommand : public VxCommand {
public:
    VxModifyCommand() = default;
    VxModifyCommand(const VxModifyCommand&) = delete;
    VxModifyCommand& operator=(const VxModifyCommand& other) { return copy(other); }
    ~VxModifyCommand() override;

    // The command part, then the job, then a deep copy of the fields replacing this
    // command's.
    VxModifyCommand& copy(const VxModifyCommand& other);

    const VxJob& job() const { return _job; }
    void job(const VxJob& job) { _job.copy(job); }
    VxFieldList& fields() { return _fields; }
    const VxFieldList& fields() const { return _fields; }

    int type() override;
    VxString typeXML() override;

protected:
    const VxFieldTable& fieldTable() const override;

private:
    VxFieldList _fields;
    VxJob _job;
};

#endif
