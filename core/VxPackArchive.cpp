// Archive files of every record: one record per file, in the binary or the XML format.
// Kept apart from the record codec because it is the only part of the record base that
// touches the file system.

#include <climits>

#include "core/VxFile.h"
#include "core/VxPack.h"
#include "core/VxWholeFile.h"

namespace {

// "<pack>" LF before the file's text, LF "</pack>" after it: the XML form of an archive
// has two top-level elements, and the reader wants one.
constexpr char kWrapOpen[] = "<pack>\n";
constexpr char kWrapClose[] = "\n</pack>";
constexpr int kWrapLength = sizeof kWrapOpen - 1 + sizeof kWrapClose - 1;

}  // namespace

// A record that could not be wholly packed is not written: the file would hold a record
// missing fields, and reading it back would report success.
int VxPack::archive(const VxString& path) {
    pack();
    int size = packSize();
    bool ok = !packIncomplete() && VxWholeFile::write(path, packContents(), size);
    _clear();
    return ok ? size : 0;
}

int VxPack::archiveXML(const VxString& path) {
    packXML();
    int size = packSize();
    bool ok = !packIncomplete() && VxWholeFile::write(path, packContents(), size);
    _clear();
    return ok ? size : 0;
}

// Reading never keeps the bytes of the record's last pack, whatever the file holds.
int VxPack::recover(const VxString& path) {
    _clear();
    if (!VxFile::exists(path)) return 0;
    VxString bytes = VxFile::load(path);
    int size = bytes.length();
    // unpack() only reads the bytes it is given. A message may end inside a value and
    // still decode, but a file is written whole: one that ends so was cut short.
    if (unpack(const_cast<char*>(bytes.value()), size) != 0 || _partial) return 0;
    return size;
}

int VxPack::recoverXML(const VxString& path) {
    _clear();
    if (!VxFile::exists(path)) return 0;
    VxString text = VxFile::load(path);
    if (text.length() > INT_MAX - kWrapLength) return 0;
    VxString wrapped(kWrapOpen);
    wrapped += text;
    wrapped += kWrapClose;
    int size = wrapped.length();
    if (unpackXML(const_cast<char*>(wrapped.value()), size) != 0 || _partial) return 0;
    return size;
}
