#ifndef VX_CONFIG_VXCONFIG_H
#define VX_CONFIG_VXCONFIG_H

#include "core/VxAddress.h"
#include "core/VxContainer.h"
#include "core/VxList.h"
#include "core/VxPack.h"
#include "core/VxString.h"
#include "core/VxStringHash.h"
#include "core/VxStringList.h"

class VxFieldTable;

// One option section: keys with text values, in the order the keys first appeared, with
// a section name and the address of the host it describes. It reads every single-section
// configuration text of the library (the site file, a user's file, a job type's
// "job.conf", what the supervisor hands out, each section of a multi-section file),
// writes its options back as text, and merges them into a template so that a
// configuration file is rewritten with its comments and layout kept.
//
// Text grammar, one pass, never failing:
//   blanks (space, tab, CR) are skipped; a line feed is never a blank
//   "#" starts a comment up to the line feed; "[" starts a header up to the next "]"
//   (anywhere later), which a single section ignores
//   key = value   blanks inside the key vanish; a line feed or "#" before "=" drops
//                 the line (scanning resumes after the "#"); the value is
//     'text' or "text"   up to the closing quote or the line end, CR dropped
//     {text}             up to the matching brace, across lines, CR dropped
//     bare               up to "#", a blank, a line end or a byte of 0x80 and above
//   and the rest of the line after the value is ignored. There is no escape character.
//
// Record: binary fields address 1, option list 3, options 0, name 2 (in that order);
// XML elements "address", "optionlist", "options", "name". The parse state and the
// valid flag are kept in memory only.
class VxConfig : public VxPack {
public:
    VxConfig();
    // An empty section, then load(path).
    explicit VxConfig(const VxString& path);
    // An empty section, not valid, then copy(other).
    VxConfig(const VxConfig& other);
    VxConfig& operator=(const VxConfig& other);
    ~VxConfig() override;

    int type() override;
    VxString typeXML() override;

    // Takes address, name and options of other; the key order is other's, or, when
    // other has none, its hash's slot order. The parse state and valid flag stay.
    void copy(const VxConfig& other);

    // The value of key, or an empty text when the key is absent.
    const VxString& option(const VxString& key) const;
    // Sets key to value: a new key goes to the end of the key order, a known one keeps
    // its place.
    void option(const VxString& key, const VxString& value);
    bool exists(const VxString& key) const;
    // Drops the key and its value; true only when both the value and the key were found.
    bool remove(const VxString& key);
    // Replaces the list's contents by copies of the keys, in key order.
    void labels(VxStringList& list) const;
    VxStringList optionlist() const;

    const VxString& name() const { return _name; }
    void name(const VxString& name) { _name = name; }
    const VxAddress& address() const { return _address; }
    void address(const VxAddress& address) { _address = address; }
    // 1 once a text was loaded or parsed; 0 when a file could not be read.
    unsigned char valid() const { return _valid; }
    // The system host name of this machine.
    VxString host() const;

    // Reads text into the section (existing options stay, equal keys take the new
    // values) and makes it valid; a byte-order mark at its very start is passed over
    // (VxByteOrderMark.h). Returns 1.
    int parse(const VxString& text);
    int revert(const VxString& text) { return parse(text); }
    // parse() of the whole file; a path that is no regular file, cannot be read or is
    // too long for a string only clears the valid flag.
    void load(const VxString& path);

    // The text form: "key = value" lines in key order. Each value takes the form that
    // reads back unchanged (bare, "...", '...' or {...}). An option is left out with a
    // warning on the process log when its key cannot be read back (holding a blank, tab,
    // CR, LF, "=" or "#", or starting with "[") or no form reads its value back (a CR,
    // or a line break beside an unbalanced brace), so that nothing written can change
    // the other options when the text is read.
    VxString convert() const;
    // A copy of the template text with this section's options merged in: a setting of
    // a key the section has (also a commented-out one) takes the section's value, a
    // setting of any other key is commented out, and keys the template lacks are
    // appended in a block of their own. An option convert() leaves out is left out here
    // too, a setting of it in the template commented out. A byte-order mark at the
    // template's very start is passed over, as parse() passes over it, and is not written.
    VxString usetemplate(const VxString& templ) const;
    // usetemplate() of the file's contents (a missing file is an empty template).
    VxString loadtemplate(const VxString& path) const;
    // Prints "items: N" and one "i: key=value" line per key on standard output.
    void display() const;

    // Sets every option of other here, in other's key order.
    void inherit(const VxConfig& other);
    // True when every key of other has an equal value here (an absent key counting as
    // the empty text).
    bool matchsubset(const VxConfig& other) const;

    // The scanner: steps over the parse text from the parse position.
    bool eof() const { return _pos >= _count; }
    char peek() const { return eof() ? 0 : _cursor[_pos]; }
    char get() { return eof() ? 0 : _cursor[_pos++]; }
    void _parse();
    void _whitespace();
    void _comment();
    void _header();
    void _option();
    // Reads the value after "="; false when nothing follows the "=".
    bool _value(VxString& value);

protected:
    const VxFieldTable& fieldTable() const override;

private:
    // Appends "key = value" and a line feed, the value in a form that reads back; a key
    // that cannot be read back is reported and left out (false).
    static bool _write(VxString& out, const VxString& key, const VxString& value);

    VxAddress _address;
    VxString _name;
    VxStringList _optionlist;
    VxStringHash _options;
    int _pos;
    VxString _text;
    unsigned char _valid;
    VxString _empty;
    const char* _cursor;
    int _count;
};

// Three-way comparisons of two keys in VxString byte order (empty first), for sorting.
int _vx_config_cmp(const VxString* a, const VxString* b);
int vx_config_sort_func(const VxString* a, const VxString* b);

// Sections carried together (a host-configuration list).
VX_CONTAINER(VxConfigList, VxList, VxConfig){};

#endif
