#ifndef VX_FARM_VXBUMPCOMMAND_H
#define VX_FARM_VXBUMPCOMMAND_H

#include "core/VxString.h"
#include "job/VxCommand.h"

class VxFieldTable;

// A command that moves the selected jobs to the top or the bottom of the queue.
//
// Record: the command's nine fields, then diff 10 and direction 11 (ints); XML: the
// command's elements, then "diff" and "direction". Both start at 0, since the top and
// bottom commands send a bump whose diff nobody sets.
//
// It has no copy of its own: VxCommand::copy fills its command part and leaves diff and
// direction as they are, which is how a bump is made from a caller's command.
class VxBumpCommand : public VxCommand {
public:
    VxBumpCommand() : _diff(0), _direction(0) {}
    VxBumpCommand(const VxBumpCommand&) = delete;
    VxBumpCommand& operator=(const VxBumpCommand&) = delete;
    ~VxBumpCommand() override;

    int diff() const { return _diff; }
    int diff(int diff) { return _diff = diff; }
    int direction() const { return _direction; }
    int direction(int direction) { return _direction = direction; }
    // "top" for 1, "bottom" for 2, else the empty text.
    VxString directionstring() const;

    int type() override;
    VxString typeXML() override;

protected:
    const VxFieldTable& fieldTable() const override;

private:
    int _diff;
    int _direction;
};

#endif
