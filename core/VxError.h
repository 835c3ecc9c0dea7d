#ifndef VX_CORE_VXERROR_H
#define VX_CORE_VXERROR_H

#include "core/VxMacro.h"
#include "core/VxPack.h"
#include "core/VxString.h"

// The library's error value: a number and named placeholder values. value() turns the
// number into its message from the fixed table and fills the message's placeholders
// ("$ERROR", "$VERSION", "$SIZE") from the values. -1 means no error.
class VxError : public VxPack {
public:
    VxError();
    explicit VxError(int number);
    VxError(const VxError& other);
    VxError& operator=(const VxError& other);
    ~VxError() override;

    // The other's number and deep copies of its values, replacing all of this error's.
    void copy(const VxError& other);

    void value(int number);  // the values stay
    int integervalue() const { return _number; }
    // Stores a copy of value under name ("ERROR", without the dollar sign).
    void set(const VxString& name, const VxString& value);
    // The message of the number with its placeholders expanded.
    VxString value() const;

    // The message template of a number: its row in the table, else "general error".
    static const char* message(int number);

    int type() override;
    VxString typeXML() override;

protected:
    const VxFieldTable& fieldTable() const override;

private:
    int _number;
    VxMacro _values;
};

// Last-resort stop: writes "Error: <number>" to standard error and exits with status 1.
[[noreturn]] void FATALERROR(int number);

#endif
