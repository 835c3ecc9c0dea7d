#ifndef VX_CONFIG_VXENV_H
#define VX_CONFIG_VXENV_H

#include "core/VxPack.h"
#include "core/VxString.h"
#include "core/VxStringHash.h"
#include "core/VxStringIndex.h"
#include "core/VxStringList.h"

class VxFieldTable;

// The environment a job runs in: its variables (names and values in two parallel lists,
// in capture order; a name may stand twice, lookups take the first), the file-creation
// mask, the working directory and the network drives to mount (drive name to mount
// source: user:password@share, user@share or a bare share).
//
// Text form, read by revert() and written by convert(), one line per item joined by line
// feeds, no line feed at the end:
//   umask=<mask in octal>
//   cwd=<working directory>
//   drivemap=<drive>|<source>            one per drive
//   <name>=<value>                       one per variable
// A value starting "() {" (an exported shell function) runs on over line feeds up to the
// first line feed followed by "}". convert() leaves out what would read back as something
// else (see convert()).
//
// Record: binary fields keys 1, values 2 (string lists), umask 3 (int32), cwd 4 (string),
// mounts 5 (string hash); XML elements "keys", "values", "umask", "cwd", "mounts".
//
// A mount source may hold a password, so every text that holds one is secure (wiped when
// given back) from the moment it is read: the sources the environment keeps, however
// they came (set, read from a text form or a record, copied), the password _mountsplit()
// gives out, and the text form convert() writes when there are mounts.
//
// Setting, reading and testing a variable cost constant time on average, whatever the
// number of variables: an index of the names is kept beside the lists (see
// VxStringIndex), so filling an environment variable by variable stays linear. The lists
// may still be changed through keys() and values(), by their own methods: the index
// follows. A name changed in place through the pointer keys() lends is the exception
// once there are more names than the index walks without a table: until the list next
// changes other than by appends (a removal, a replacement, a sort, a clear; appends do
// not count), the index keeps that variable under its old text, where it no longer
// matches, and not under its new one. exists() of the new text is then false while
// keys().find() gives its position, and set() of it appends a second variable of that
// name. Lookups update the index, so even a const environment serves one thread at a
// time.
class VxEnv : public VxPack {
public:
    VxEnv();
    VxEnv(const VxEnv& other);
    VxEnv& operator=(const VxEnv& other);
    ~VxEnv() override;

    int type() override;
    VxString typeXML() override;
    // The field table's decoders, then every mount source marked secure.
    void decode() override;
    void decodeXML() override;

    // Takes variables, umask, working directory and mounts of other.
    void copy(const VxEnv& other);
    // Takes the variables of other only.
    void modify(const VxEnv& other);

    // Variables.
    // Replaces the value of the first variable of that name, or appends the pair.
    void set(const VxString& name, const VxString& value);
    // The value of the first variable of that name; empty when there is none.
    VxString value(const VxString& name) const;
    bool exists(const VxString& name) const;
    VxStringList& keys() { return _keys; }
    VxStringList& values() { return _values; }
    // Removes every variable; mask, working directory and mounts stay.
    void clear();

    int mask() const { return _umask; }
    void set_mask(int mask) { _umask = mask; }
    const VxString& cwd() const { return _cwd; }
    void set_cwd(const VxString& dir) { _cwd = dir; }

    // Drive mounts.
    void mount(const VxString& drive, const VxString& source);
    // The drive's source; empty when it has none.
    VxString mount(const VxString& drive) const;
    // The drive's source split by _mountsplit(); false when the drive has none.
    bool mount(const VxString& drive, VxString& user, VxString& password, VxString& share) const;
    // Appends copies of the drive names, in the hash's order.
    void mounts(VxStringList& list) const;
    int mountcount() const { return _mounts.length(); }
    void mountclear() { _mounts.clear(); }
    // Adds a mount per line "drive|source" (a line without "|" is a drive with an empty
    // source; the source ends at a further "|"). An empty line maps the
    // empty drive name; the line feed that ends the text starts no further line.
    void mountmap(const VxString& text);
    void mountmap(const char* bytes, int length);
    // user:password@share, user@share or share. Without "@" the share is replaced by the
    // whole source and user and password stay; otherwise the three parts are
    // appended to the strings given (a password holding "@" is cut there). The password
    // string is made secure before anything is appended to it.
    static void _mountsplit(const VxString& source, VxString& user, VxString& password, VxString& share);

    // Capture.
    // Replaces the variables by the running process's environment and takes its mask
    // and working directory; mounts stay.
    void setToEnv();
    // Appends the login environment of user (run through su, with the given login
    // shell when it is not empty) and takes its mask. A user or shell that su or the
    // command line could read as something else is refused: nothing changes, as when su
    // fails. When su cannot be started at all, the running process is captured instead.
    void setToEnv(const VxString& user, const VxString& shell);

    // Text form.
    // Leaves out, with a warning on the process log, each variable and mount whose line
    // would read back as something else: an empty name, a name holding "=" or a line
    // feed, the name "drivemap", a value holding a line feed or starting "() {" (unless
    // it is a whole shell function: it starts "() {" and its first line feed followed by
    // "}" is its end), a drive or source holding "|" or a line feed. A working
    // directory holding a line feed is written empty. Such a line would come back as
    // other variables, or end the reading and lose every later one.
    VxString convert() const;
    // Reads a text form: variables and mounts are added, mask and working directory set
    // by their first lines. An empty name ("=" at the start of a line) ends the reading.
    void revert(const VxString& text);
    void revert(const char* bytes, int length);

    // The running process's environment.
    // The value of the first entry of that name; empty when there is none.
    static VxString valueEnv(const VxString& name);
    // Puts name=value into the environment; the entry stays allocated for the life of
    // the process, as the environment keeps pointing at it.
    static void setEnv(const VxString& name, const VxString& value);

protected:
    const VxFieldTable& fieldTable() const override;

private:
    int _find(const VxString& name) const;
    // Appends one variable, first putting the two lists back in step should a decode or
    // a caller have left them uneven (values without a name are dropped, names without
    // a value get an empty one).
    void _append(const VxString& name, const VxString& value);
    void _even();
    // Marks every mount source secure (decoded ones arrive as plain texts).
    void _secureMounts();

    VxStringList _keys;
    VxStringList _values;
    int _umask;
    VxString _cwd;
    VxStringHash _mounts;
    // The first position of each name in _keys.
    mutable VxStringIndex _index;
    // _values was last seen even at this edit count and length: up to that length it
    // holds no null, so _even() looks only at what was appended since.
    uint64_t _evenEdits;
    int _evenLength;
};

#endif
