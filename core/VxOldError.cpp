/*
 * Carries one message text as a packable record whose field table drives both the binary and the
 * XML form, and ends the process with a message on standard error.
 */
#include "core/VxOldError.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/VxFieldTable.h"
#include "core/VxTypeCodes.h"

VxOldError::VxOldError() = default;

VxOldError::VxOldError(const VxString& text) : _text(text) {}

VxOldError::VxOldError(const VxOldError& other) : VxPack(other), _text(other._text) {}

VxOldError& VxOldError::operator=(const VxOldError& other) {
    copy(other);
    return *this;
}

VxOldError::~VxOldError() = default;

// Only the text moves: the base's assignment is not called, so the target keeps its own output
// buffer and XML depth.
void VxOldError::copy(const VxOldError& other) {
    if (this != &other) _text = other._text;
}

void VxOldError::value(const VxString& text) { _text = text; }

int VxOldError::type() { return vxtype::VxOldError; }

VxString VxOldError::typeXML() { return VxString(vxxml::VxOldError); }

const VxFieldTable& VxOldError::fieldTable() const {
    // Never deleted, so records used while static objects are destroyed at exit still find their
    // table.
    static const VxFieldTable& table = *new VxFieldTable{
        vxfield<&VxOldError::_text>(1, "value"),
    };
    return table;
}

namespace {

// The explicit length lets a text with NUL bytes through whole.
[[noreturn]] void stopWith(const char* text, size_t n) {
    std::fputs("OldError: ", stderr);
    std::fwrite(text, 1, n, stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
    std::exit(1);
}

}  // namespace

void FATALERROR(const char* text) { stopWith(text ? text : "", text ? std::strlen(text) : 0); }

void FATALERROR(VxString text) { stopWith(text.value(), static_cast<size_t>(text.length())); }
