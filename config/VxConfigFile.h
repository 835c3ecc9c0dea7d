#ifndef VX_CONFIG_VXCONFIGFILE_H
#define VX_CONFIG_VXCONFIGFILE_H

#include "config/VxConfig.h"
#include "config/VxConfigHash.h"
#include "core/VxBase.h"
#include "core/VxString.h"

class VxStringList;

// A configuration text made of named sections, read into VxConfig sections kept by name.
// Callback definition files (one section per trigger expression) and path maps (the
// section "direct", also from a worker's reply) are read this way. Not a record.
//
// File grammar, over the tokens of tokenize():
//   [header] : parent parent ...
//       The header's tokens are joined without blanks ("[ Render farm ]" is
//       "Renderfarm") and expanded by the frame-range patterns ("node[1-3]" is node1,
//       node2, node3; "a,b" is a and b); these become the current sections. Parents,
//       on the header's own line, copy their options into every current section.
//   key = value
//       Stored in every current section (before any header: the default section). A
//       quoted key or value keeps its blanks; an unquoted value is the rest of its
//       line with the blanks removed. "{.}" between two words makes the first a
//       section name: sect {.} key = value. A line that is no assignment ends the
//       parse; what was read stays.
// After the text, values written in this parse have their references expanded:
//   $key ${key}       the key's value in the same section ($_ is the section's name)
//   $sect.key         the key's expanded value in the named section ($sect._ its name)
//   $self $this       the section the value was written in (bound before inheritance)
// A reference to a value that is being expanded (a cycle) gives the empty text, and so
// does every reference once the parse's expansion budget is spent (see VxLimits.h).
//
// Cleaning keeps bytes of 0x80 and above, so UTF-8 names, values and paths survive;
// other control bytes than TAB, CR and LF, and 0x7F, are removed, and so is a byte-order
// mark at the very start of the text (VxByteOrderMark.h).
class VxConfigFile : public VxBase {
public:
    VxConfigFile();
    // parse() of the file's contents; a missing or unreadable file gives no sections.
    explicit VxConfigFile(const VxString& path, unsigned char lowercase = 0);
    ~VxConfigFile() override;
    VxConfigFile(const VxConfigFile&) = delete;
    VxConfigFile& operator=(const VxConfigFile&) = delete;

    int type() override;

    // Reads text into sections; sections and options of an earlier parse stay.
    void parse(const VxString& text);

    // The section of that name, or null; the file keeps it.
    VxConfig* config(const VxString& name) const;
    // Appends copies of the section names, in the hash's slot order.
    void keys(VxStringList& list) const;
    const VxString& default_section_name() const { return _default; }
    // The section that takes assignments before the first header (set before parse).
    void default_section_name(const VxString& name) { _default = name; }
    // A deep copy of the sections (the copies are not valid).
    VxConfigHash export_hash() const { return VxConfigHash(_sections); }
    // Forgets the sections without deleting them, for a caller that took them over.
    void release() { _sections.release(); }
    // Prints every section: "[name]", then "key = 'value'" lines.
    void display() const;

    // The file tokens: a cleaned text cut into words, one-byte tokens (line feed, CR,
    // ":", "[", "]", "=", "}", backslash), braced tokens and quoted tokens (a token
    // holding a double quote, the content, another such token).
    static void tokenize(const VxString& text, VxStringList& list);
    // The reference tokens: blank runs, one-byte tokens (".", "{", "}", backslash, "$",
    // CR) and the runs between them. Joined, they give the text back.
    static void stringtokenize(const VxString& text, VxStringList& list);
    // The text with $self and $this (also ${self}, ${this}) bound to section.
    static VxString _localvalue(const VxString& section, const VxString& text);
    // The text with its references expanded in section, self standing for $self.
    VxString _value(const VxString& section, const VxString& self, const VxString& text) const;

private:
    struct Expansion;
    class Reader;

    void _expand(const VxString& section, const VxString& self, const VxString& text, VxString& out,
                 Expansion& budget, int depth) const;

    VxConfigHash _sections;
    VxString _default;
    unsigned char _lowercase;
};

#endif
