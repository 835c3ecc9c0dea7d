#ifndef VX_TESTS_SUPPORT_PEER_PEERFIXTURE_H
#define VX_TESTS_SUPPORT_PEER_PEERFIXTURE_H

#include <string>

#include "core/VxPack.h"

// Records for vx_test_peer's replies, from files and from generators.
namespace peerfixture {

// The record of an XML fixture: a file holding a record's XML form (as archiveXML()
// writes it), whose class is the one the message factory knows by the form's type name.
// Null, with the reason in why, when the file cannot be read, names no class the factory
// makes, or does not decode.
VxPack* load(const std::string& path, std::string& why);

// The record a generator makes: "intro:TEXT" an introduction, "olderror:TEXT" an
// old-style error record, "error:NUMBER" an error record, "time:N" a time of N seconds
// since the time's epoch, "time:+N" or "time:-N" the local clock moved by N seconds. The
// caller owns it; null, with the reason in why, for another text.
VxPack* generate(const std::string& generator, std::string& why);

// The whole contents of a file; false when it cannot be read.
bool readFile(const std::string& path, std::string& out);

}  // namespace peerfixture

#endif
