/*
 * Turns text into records for a peer's replies, either by decoding an XML file or by building a
 * small record from a NAME:ARG text. Loading first reads the file for its type name, then tries
 * the message factory's records that bear that name until one decodes. Both ways hand the caller a
 * record to own, or null with the reason in why.
 */
#include "tests/support/peer/PeerFixture.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

#include "core/VxError.h"
#include "core/VxOldError.h"
#include "core/VxTime.h"
#include "net/VxIntro.h"
#include "net/VxMessageFactory.h"

namespace peerfixture {

namespace {

// The type name of an XML form: the value of the first "type" attribute.
std::string typeName(const std::string& text) {
    const size_t at = text.find("type");
    if (at == std::string::npos) return std::string();
    const size_t open = text.find_first_of("'\"", at);
    if (open == std::string::npos) return std::string();
    // The value ends at the same kind of quote that opened it, so the other kind may stand inside
    // it.
    const size_t close = text.find(text[open], open + 1);
    return close == std::string::npos ? std::string() : text.substr(open + 1, close - open - 1);
}

bool number(const std::string& text, long long& out) {
    if (text.empty()) return false;
    errno = 0;
    char* end = nullptr;
    out = std::strtoll(text.c_str(), &end, 10);
    // Leftover text fails, so "12x" is refused. errno is cleared beforehand because strtoll leaves
    // it alone on success.
    return errno == 0 && *end == '\0';
}

}  // namespace

bool readFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream all;
    all << in.rdbuf();
    out = all.str();
    return !in.bad();
}

VxPack* load(const std::string& path, std::string& why) {
    std::string text;
    if (!readFile(path, text)) {
        why = "cannot read " + path;
        return nullptr;
    }
    const std::string name = typeName(text);
    for (int number : vxfactory::numbers()) {
        std::unique_ptr<VxPack> record(vxfactory::make(number));
        if (record == nullptr || name != record->typeXML().value()) continue;
        // A failed decode goes on to the next number, and the unique_ptr frees the rejected
        // record.
        if (record->recoverXML(VxString(path.c_str())) <= 0) continue;
        return record.release();
    }
    why = path + ": no record of type '" + name + "' decodes from it";
    return nullptr;
}

VxPack* generate(const std::string& generator, std::string& why) {
    const size_t colon = generator.find(':');
    const std::string name = generator.substr(0, colon);
    // Only the first colon splits, so "intro:a:b" carries the text "a:b".
    const std::string arg = colon == std::string::npos ? std::string() : generator.substr(colon + 1);
    long long n = 0;
    if (name == "intro") return new VxIntro(VxString(arg.c_str()));
    if (name == "olderror") return new VxOldError(VxString(arg.c_str()));
    if (name == "error" && number(arg, n)) return new VxError(static_cast<int>(n));
    if (name == "time" && number(arg, n)) {
        VxTime* t = new VxTime();
        // The sign is already part of n: "time:-30" gives n = -30, and adding it moves the clock
        // back. number() refuses empty text, so arg[0] exists here.
        if (arg[0] == '+' || arg[0] == '-') {
            t->setToLocalClock();
            t->unixvalue(t->unixvalue() + n);
        } else {
            t->value(static_cast<int>(n));
        }
        return t;
    }
    why = "unknown generator '" + generator + "'";
    return nullptr;
}

}  // namespace peerfixture
