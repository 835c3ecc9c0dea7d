/*
 * Answers requests for built-in settings by number from two constant tables, one of texts and one
 * of integers. A text lookup finds its row by binary search and returns it as written or joins it
 * to the install directory held at that moment, so a text handed out earlier does not follow a
 * later move. The packaged variants answer a few numbers themselves and pass the rest on to the
 * plain lookups. The install directory and the client configuration override are process-wide
 * state, created on first use.
 */
#include "config/VxDefaults.h"

#include "config/VxDefaultsTesting.h"
#include "core/VxDebug.h"
#include "core/VxPath.h"

namespace {

// How a text row is formed: a literal, the install directory followed by the literal,
// or the job-type search path built from the install directory.
enum RowKind { Literal, UnderDir, Types };

// A number identifies a row only within its own table: 49 is a directory in the text table and
// 50002 in the integer table.
struct TextRow {
    int number;
    RowKind kind;
    const char* text;
};

// Starting value of the install directory, the value a reset restores, and the text of row 0. That
// row is a literal, so looking up 0 gives this path even after the directory has moved.
const char kBuiltinDir[] = "/Applications/zadu/vexo";

// Sorted by number.
const TextRow kTextRows[] = {
    {0, Literal, kBuiltinDir},
    {1, Literal, "/etc/vx.conf"},
    {3, Literal, "/"},
    {8, Literal, "/var/spool/vexo"},
    {9, Literal, "/var/spool/vexo/backup"},
    {12, Literal, "/var/log/manifestlog"},
    {13, Literal, "/var/log/supelog"},
    {16, Literal, "Internal"},
    {17, Literal, "cluster"},
    {19, Literal, "/etc/vxwrk.conf"},
    {20, Literal, "open"},
    {21, Literal, "enabled"},
    {30, Literal, "/var/spool/vexo/supe.jnl"},
    {32, Literal, "/tmp"},
    {33, Literal, "Internal"},
    {34, Literal, "none"},
    {35, Literal, "/var/run/supervisor.pid"},
    {37, Literal, "/etc/vxsslcert.pem"},
    {38, Literal, "/etc/vxsslkey.pem"},
    {47, UnderDir, "/public"},
    {49, UnderDir, "/html"},
    {55, Literal, "/var/spool/vexo/data"},
    {59, Literal, ""},
    {70, Literal, ""},
    {78, UnderDir, "/callback"},
    {80, Literal, "localhost"},
    {101, Literal, "/etc/vx.conf"},
    {102, UnderDir, "/sbin/proxy"},
    {103, Literal, "/var/spool/vexo/worker.jnl"},
    {104, Literal, "/"},
    {109, Literal, "proxy"},
    {111, Literal, "/var/spool/vexo"},
    {112, Types, ""},
    {114, Literal, "/var/log/workerlog"},
    {117, Literal, "remote"},
    {121, Literal, ""},
    {122, Literal, "/var/run/worker.pid"},
    {123, Literal, "local,supervisor"},
    {124, Literal, "/etc/vxsslcert.pem"},
    {125, Literal, "/etc/vxsslkey.pem"},
    {129, Literal, "vexoproxy"},
    {130, Literal, "\\"},
    {136, UnderDir, "/flightCheck"},
    {201, Literal, "/src/api/perl/vx"},
    {202, Literal, "5d2e8a41c07f9b36e4a1d85c2f60b97e13a4c8d5f2b06e97a3c1d84f5b2e0a69"},
    {301, Literal, "/etc/vx.conf"},
    {302, Types, ""},
    {304, Literal, "/tmp"},
    {401, Literal, "/etc/vx.conf"},
    {402, Types, ""},
    {403, UnderDir, "/lib/gui/icons"},
    {404, UnderDir, "/lib/gui/html"},
    {405, UnderDir, "/docs"},
    {406, Literal, "/tmp"},
    {407, UnderDir, "/lib/gui/pr"},
    {408, UnderDir, "/lib/wizard"},
    {501, Literal, "/etc/vx.conf"},
    {502, Literal, "/tmp/mysql.sock"},
    {503, Literal, "127.0.0.1"},
    {505, Literal, "root"},
    {506, Literal, ""},
    {601, Literal, "/etc/vx.conf"},
    {605, UnderDir, "/etc/job.mail"},
    {606, UnderDir, "/etc/subjob.mail"},
    {607, UnderDir, "/etc/work.mail"},
    {609, UnderDir, "/etc/report.mail"},
    {611, Literal, "vexo"},
    {612, UnderDir, "/etc/notification.mail"},
    {801, Literal, "/etc/vx.conf"},
};

struct IntRow {
    int number;
    int value;
};

// Sorted by number. Rows whose value is 0 are kept so the table reads like the list of
// settings it describes.
const IntRow kIntRows[] = {
    {2, 9999},       {4, 100},      {5, 256},     {6, 64},      {7, 1},        {10, 50001},   {11, 127},
    {15, 600},       {22, 127},     {23, 360},    {24, 6150},   {25, 720},     {28, 0},       {29, 8},
    {31, 9999},      {36, 1200},    {39, 8},      {40, 86400},  {41, 16},      {42, 45},      {43, 600},
    {44, 0x80000},   {46, 600},     {48, 44444},  {49, 50002},  {50, 0x80000}, {52, 10},      {53, 0x500000},
    {54, 0x81FFFF3}, {56, ~0x1000}, {57, 0x4000}, {58, -1},     {60, -1},      {71, 1},       {72, 0},
    {73, 1},         {74, 1},       {75, 100},    {76, -1},     {77, 2},       {79, -1},      {81, 50005},
    {105, 500},      {106, 512},    {107, 0},     {108, 0},     {110, 1800},   {113, 50011},  {116, 43200},
    {118, 10},       {119, 12},     {120, 120},   {126, 32},    {127, 256},    {128, 4},      {131, 0x80000},
    {132, 30},       {133, 1},      {134, 30},    {135, 0},     {305, 8},      {306, 600000}, {504, 3306},
    {507, 1},        {604, 0},      {610, 144},   {701, 50002}, {802, 3},      {803, 5},
};

// Lower-bound search over the half-open range [lo, hi), which works only while the rows stay in
// ascending order of number; a misplaced row could be missed without any sign. Asked for 2 in
// kTextRows, it stops at the row numbered 3, the numbers differ, and the result is null.
template <typename Row, size_t N>
const Row* findRow(const Row (&rows)[N], int number) {
    size_t lo = 0, hi = N;
    while (lo < hi) {
        size_t mid = lo + (hi - lo) / 2;
        if (rows[mid].number < number)
            lo = mid + 1;
        else
            hi = mid;
    }
    // When every row is smaller, lo ends at N, so the bound has to be tested before the row is
    // read.
    return lo < N && rows[lo].number == number ? &rows[lo] : nullptr;
}

// The directory and the level that supplied it. Setting and resetting change both together,
// because the level decides which later offers are accepted.
struct InstallDir {
    VxString dir{kBuiltinDir};
    unsigned char level = VX_DIR_LEVEL_BUILTIN;
};

// Never destroyed, as every default a call may read while the process exits.
InstallDir& installDir() {
    static InstallDir* const state = new InstallDir();
    return *state;
}

}  // namespace

// Gives out the stored text itself, so assigning through the reference moves the directory without
// changing the level.
VxString& vx_default_dir() { return installDir().dir; }

unsigned char vx_default_dir_level() { return installDir().level; }

VxString vx_default_string(int number) {
    const TextRow* row = findRow(kTextRows, number);
    if (!row) {
        vx_debug_line(true, "WARNING: vx_default_string() unknown value[", number, "]");
        return VxString();
    }
    switch (row->kind) {
    // With the built-in directory, number 47 gives "/Applications/zadu/vexo/public". The row's
    // text brings its own leading slash.
    case UnderDir: {
        VxString text(vx_default_dir());
        text += row->text;
        return text;
    }
    // Builds two entries separated by a colon: the directory with "/types", then whatever chomp()
    // returns with "jobtypes". No slash is added before "jobtypes", so any separator there must
    // come from chomp(). The row's own text is not used.
    case Types: {
        const VxString& dir = vx_default_dir();
        VxString text(dir);
        text += "/types:";
        text += VxPath::chomp(dir);
        text += "jobtypes";
        return text;
    }
    case Literal: break;
    }
    return VxString(row->text);
}

// An unknown number gives 0 without a warning, unlike the text lookup, so a caller cannot tell it
// from a row that holds 0, such as 28.
int vx_default_int(int number) {
    const IntRow* row = findRow(kIntRows, number);
    return row ? row->value : 0;
}

// The configuration file numbers give an empty text without a warning, as they are known here.
// Number 17 gives "priority" in place of "cluster"; a number found in neither place still warns
// through the plain lookup.
VxString vx_oem_default_string(int number) {
    switch (number) {
    case 1:
    case 101:
    case 301:
    case 401:
    case 501:
    case 601:
    case 801: return VxString();
    case 17: return VxString("priority");
    default: return vx_default_string(number);
    }
}

// Overrides are matched before the table is read, so 22 gives 16 here and 127 from
// vx_default_int().
int vx_oem_default_int(int number) {
    switch (number) {
    case 22: return 16;
    case 24: return 4630;
    case 54: return -1;
    case 107: return 1;
    default: return vx_default_int(number);
    }
}

VxString vx_default_get_vxdir() { return VxString(vx_default_dir()); }

void vx_default_set_vxdir(const VxString& directory, int level) {
    InstallDir& state = installDir();
    // At equal levels the first offer stays: after one at level 3, another at 3 is ignored and one
    // at 4 replaces it. An offer at level 0 never takes effect, since the level starts there.
    if (directory.length() == 0 || state.level >= level) return;
    state.dir = directory;
    state.level = static_cast<unsigned char>(level);
}

// Lowering the level matters as much as restoring the text: otherwise an earlier offer at level 4
// would keep blocking later ones at 4 or below.
void _vx_default_reset_vxdir() {
    InstallDir& state = installDir();
    state.dir = kBuiltinDir;
    state.level = VX_DIR_LEVEL_BUILTIN;
}

namespace {

// The client configuration file a test put in place of the default; empty: none.
VxString& clientConfigOverride() {
    static VxString* const path = new VxString();
    return *path;
}

}  // namespace

// The fallback reads the plain table, so the packaged variant's empty text for this number does
// not apply here.
VxString vx_client_config_path() {
    const VxString& path = clientConfigOverride();
    return path.length() > 0 ? VxString(path) : vx_default_string(VX_DEFAULT_CLIENT_CONFIG);
}

void _vx_client_config_set_path(const VxString& path) { clientConfigOverride() = path; }
