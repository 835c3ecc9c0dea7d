#ifndef VX_CORE_VXOLDERROR_H
#define VX_CORE_VXOLDERROR_H

#include "core/VxPack.h"
#include "core/VxString.h"

// The older error record: one message text without a number. Peers may still answer with
// one; the client shows its text as the free-text error 100000.
class VxOldError : public VxPack {
public:
    VxOldError();
    explicit VxOldError(const VxString& text);
    VxOldError(const VxOldError& other);
    VxOldError& operator=(const VxOldError& other);
    ~VxOldError() override;

    void copy(const VxOldError& other);
    const VxString& value() const { return _text; }
    void value(const VxString& text);

    int type() override;
    VxString typeXML() override;

protected:
    const VxFieldTable& fieldTable() const override;

private:
    VxString _text;
};

// Last-resort stops with a text: write "OldError: <text>" to standard error and exit with
// status 1.
[[noreturn]] void FATALERROR(const char* text);
[[noreturn]] void FATALERROR(VxString text);

#endif
