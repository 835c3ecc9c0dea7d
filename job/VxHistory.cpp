#include "job/VxHistory.h"

#include <climits>
#include <cstring>
#include <string>

#include "core/VxFieldTable.h"
#include "core/VxFile.h"
#include "core/VxPath.h"
#include "core/VxTypeCodes.h"
#include "job/VxHistoryTesting.h"
#include "job/VxLog.h"

namespace {

// Log classes of the job's and the host's history files.
constexpr int kJobHistory = 8;
constexpr int kHostHistory = 208;

// The longest line kept: what a string can hold (its int32 size also counts the closing
// NUL). Bytes of a longer line past this are dropped.
constexpr size_t kLongestLine = INT_MAX - 1;

// Which lines a query takes, and what it sets from field 4.
struct Filter {
    enum Pick { Every, Subjob, Work };
    Pick pick;
    int subid;
    const VxString* workname;
};

// A field of a line: its bytes, not copied.
struct Field {
    const char* p = nullptr;
    size_t n = 0;

    bool is(const char* text) const {
        size_t length = std::strlen(text);
        return n == length && std::memcmp(p, text, n) == 0;
    }
    bool is(const VxString& text) const {
        return n == static_cast<size_t>(text.length()) && std::memcmp(p, text.value(), n) == 0;
    }
    VxString text() const { return VxString(p, static_cast<int>(n)); }
    int integer() const { return text().integervalue(); }
};

// Splits one line (without its line feed) and appends its record when the filter takes it.
// Field 0, the time text, runs to the first TAB and is not read; fields 1 to 4 run to the
// next TAB each, the rest (the comment) to the end of the line, TABs and all.
void takeLine(const char* p, size_t n, const Filter& filter, VxHistoryList& list) {
    if (n == 0) return;
    const char* end = p + n;
    const char* tab = static_cast<const char*>(std::memchr(p, '\t', n));
    const char* at = tab != nullptr ? tab + 1 : end;
    Field fields[5];  // fields 1 to 4, then the rest
    for (int i = 0; i < 4; ++i) {
        fields[i].p = at;
        tab = static_cast<const char*>(std::memchr(at, '\t', static_cast<size_t>(end - at)));
        fields[i].n = static_cast<size_t>((tab != nullptr ? tab : end) - at);
        at = tab != nullptr ? tab + 1 : end;
    }
    fields[4].p = at;
    fields[4].n = static_cast<size_t>(end - at);
    const Field& seconds = fields[0];
    const Field& kind = fields[1];
    const Field& job = fields[2];
    const Field& which = fields[3];
    const Field& rest = fields[4];

    int subid = -1;
    VxString workid;
    switch (filter.pick) {
    case Filter::Every:
        if (kind.is("work"))
            workid = which.text();
        else if (kind.is("subjob"))
            subid = which.integer();
        break;
    case Filter::Subjob:
        if (!kind.is("subjob") && !kind.is("work")) return;
        subid = which.integer();
        if (subid != filter.subid) return;
        break;
    case Filter::Work:
        if (!kind.is("work") || !which.is(*filter.workname)) return;
        workid = which.text();
        break;
    }
    VxHistory* entry = new VxHistory();
    entry->stamp(VxTime(seconds.integer()));
    entry->jobid(job.integer());
    entry->comment(rest.text());
    entry->subid(subid);
    entry->workid(workid);
    list.pushOwned(entry);
}

// Cuts a byte stream into lines at each line feed (carriage returns stay in the line)
// and hands every line to takeLine. Lines that lie whole in one piece are read where
// they are; only a line that runs across pieces is gathered.
class LineReader {
public:
    LineReader(const Filter& filter, VxHistoryList& list) : _filter(filter), _list(list) {}

    void feed(const char* p, size_t n) {
        while (n > 0) {
            const char* lf = static_cast<const char*>(std::memchr(p, '\n', n));
            size_t take = lf != nullptr ? static_cast<size_t>(lf - p) : n;
            if (lf != nullptr && _pending.empty()) {
                takeLine(p, take, _filter, _list);
            } else {
                size_t room = kLongestLine - _pending.size();
                _pending.append(p, take < room ? take : room);
                if (lf != nullptr) flush();
            }
            if (lf == nullptr) return;
            p += take + 1;
            n -= take + 1;
        }
    }

    // The last line, when the text does not end with a line feed.
    void flush() {
        takeLine(_pending.data(), _pending.size(), _filter, _list);
        _pending.clear();
    }

private:
    const Filter& _filter;
    VxHistoryList& _list;
    std::string _pending;
};

// Reads the history file at path below root through the filter. The log tree is writable
// by everyone, so the path may name a FIFO, a device, a link to another user's file or a
// file that keeps growing: it is opened as every file of the tree is (VxFile::openBelow:
// regular files only, no link at any level below root) and read no further than the
// size it had when opened.
void readFile(const VxString& root, const VxString& path, const Filter& filter, VxHistoryList& list) {
    LineReader reader(filter, list);
    const long long size = VxFile::streamBelow(root, path, [&reader](const char* p, size_t n) {
        reader.feed(p, n);
        return true;
    });
    if (size >= 0) reader.flush();
}

// The text with every line feed (and with tabs, every TAB) turned into a blank.
VxString blanked(const VxString& text, bool tabs) {
    VxString out = text;
    for (int i = 0; i < out.length(); ++i) {
        char c = out.get(i);
        if (c == '\n' || (tabs && c == '\t')) out.set(i, ' ');
    }
    return out;
}

// One history line at the current time. The texts come from users and programs; left as
// they are, a line feed in them would end the line and let the text that follows pass
// for a whole line of another entry.
VxString compose(int jobid, const char* kind, const VxString& which, const VxString& text,
                 const VxString& detail) {
    VxTime now;
    now.setToNow();
    VxString line("[");
    line += now.ascii();
    line += "]\t";
    line += now.value();
    line += '\t';
    line += kind;
    line += '\t';
    line += jobid;
    line += '\t';
    line += which;
    line += '\t';
    line += blanked(text, false);
    line += " (";
    line += blanked(detail, false);
    line += ")\n";
    return line;
}

}  // namespace

void _vx_history_read(const char* text, size_t n, int which, int subid, const VxString& workname,
                      VxHistoryList& list) {
    Filter filter{which == 1 ? Filter::Subjob : which == 2 ? Filter::Work : Filter::Every, subid, &workname};
    LineReader reader(filter, list);
    reader.feed(text, n);
    reader.flush();
}

VxHistory::~VxHistory() {}

VxHistory& VxHistory::copy(const VxHistory& other) {
    _jobid = other._jobid;
    _subid = other._subid;
    _stamp = other._stamp;
    _comment = other._comment;
    _workid = other._workid;
    return *this;
}

VxString VxHistory::data(int jobid, const VxString& text, const VxString& detail) {
    return compose(jobid, "job", VxString("-1"), text, detail);
}

VxString VxHistory::data(int jobid, int subid, const VxString& text, const VxString& detail) {
    return compose(jobid, "subjob", VxString(subid), text, detail);
}

VxString VxHistory::data(int jobid, const VxString& workname, const VxString& text, const VxString& detail) {
    return compose(jobid, "work", blanked(workname, true), text, detail);
}

void VxHistory::query(const VxString& root, int jobid, VxHistoryList& list) {
    readFile(root, VxLog::joblogfile(root, jobid, kJobHistory), Filter{Filter::Every, -1, nullptr}, list);
}

void VxHistory::query(const VxString& root, int jobid, int subid, VxHistoryList& list) {
    readFile(root, VxLog::joblogfile(root, jobid, kJobHistory), Filter{Filter::Subjob, subid, nullptr}, list);
}

void VxHistory::query(const VxString& root, int jobid, const VxString& workname, VxHistoryList& list) {
    readFile(root, VxLog::joblogfile(root, jobid, kJobHistory), Filter{Filter::Work, -1, &workname}, list);
}

void VxHistory::queryHost(const VxString& root, const VxString& host, VxHistoryList& list) {
    if (!VxPath::component(host)) return;
    readFile(root, VxLog::hostlogfile(root, host, kHostHistory), Filter{Filter::Every, -1, nullptr}, list);
}

int VxHistory::type() { return vxtype::VxHistory; }

VxString VxHistory::typeXML() { return VxString(vxxml::VxHistory); }

const VxFieldTable& VxHistory::fieldTable() const {
    static const VxFieldTable& table = *new VxFieldTable{
        vxfield<&VxHistory::_jobid>(1, "job_id"),   vxfield<&VxHistory::_subid>(2, "sub_id"),
        vxfield<&VxHistory::_stamp>(4, "stamp"),    vxfield<&VxHistory::_comment>(3, "comment"),
        vxfield<&VxHistory::_workid>(5, "work_id"),
    };
    return table;
}
