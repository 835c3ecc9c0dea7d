#include "job/VxLogList.h"

#include <climits>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/VxDir.h"
#include "core/VxFile.h"
#include "job/VxCommand.h"
#include "job/VxLogMapReader.h"
#include "job/VxLogScan.h"
#include "job/VxLogSections.h"

namespace {

// The read range of a command: its last "pos" and "len" filters that have a field, len
// capped at limit + 1 (reckoned in 64 bits) when limit is positive.
void range(const VxCommand& command, int limit, int& pos, int& len) {
    pos = 0;
    len = -1;
    const VxFilterList& filters = command.filters();
    for (int i = 0; i < filters.length(); ++i) {
        const VxFilter* f = filters.get(i);
        if (f == nullptr || f->fields().length() == 0 || f->fields().get(0) == nullptr) continue;
        if (f->name() == VxString("pos")) pos = f->fields().get(0)->value().integervalue();
        if (f->name() == VxString("len")) len = f->fields().get(0)->value().integervalue();
    }
    if (limit > 0 && (len < 0 || len > limit)) {
        const long long capped = static_cast<long long>(limit) + 1;
        len = capped > INT_MAX ? INT_MAX : static_cast<int>(capped);
    }
}

void mark(VxLog& log, const VxString& note, int limit) {
    if (limit > 0 && log.data().length() > limit) {
        VxString tail("\n");
        tail += note;
        tail += "\n";
        log.append(tail);
    }
}

std::string key(const VxString& s) { return std::string(s.value(), static_cast<size_t>(s.length())); }

}  // namespace

void VxLogList::load(const VxString& root, int jobid, int cls) {
    const VxDir dir(VxLog::joblogdir(root, jobid));
    const VxString ext = VxLog::logext(cls);
    for (int i = 0; i < dir.length(); ++i) {
        const VxString* name = dir.get(i);
        int sub = 0;
        if (name != nullptr && _vx_log_entry(*name, jobid, ext, sub))
            pushOwned(new VxLog(root, jobid, sub, cls, 0, -1));
    }
}

void VxLogList::load(const VxString& root, const VxCommand& command, const VxString& note, int limit,
                     int cls) {
    int pos = 0;
    int len = -1;
    range(command, limit, pos, len);

    // Work items. Each job's work map is read once for all its items, and each instance
    // log once for all the items that ran in it: a command may name every item of a job.
    std::vector<std::unique_ptr<VxLog>> logs;
    std::map<int, VxLogMapIndex> maps;  // job id -> the names asked for
    const VxWorkIdList& workids = command.workids();
    for (int i = 0; i < workids.length(); ++i) {
        const VxWorkId* w = workids.get(i);
        if (w == nullptr || w->name().length() == 0) continue;
        std::unique_ptr<VxLog> log(new VxLog());
        log->_cls = cls;
        log->_jobid = w->id();
        log->_workname = w->name();
        maps[w->id()][key(w->name())];
        logs.push_back(std::move(log));
    }
    for (auto& job : maps)
        VxLogMapReader::read(root, VxLog::joblogfile(root, job.first, 0, 15), job.second);
    std::map<std::string, std::vector<VxLog*>> byFile;  // instance log -> its items
    for (auto& log : logs) {
        log->_subid = maps[log->_jobid][key(log->_workname)].subid;
        byFile[key(VxLog::joblogfile(root, log->_jobid, log->_subid, cls))].push_back(log.get());
    }
    for (auto& file : byFile) {
        const VxString path(file.first.data(), static_cast<int>(file.first.size()));
        VxLogSections sections;
        for (VxLog* log : file.second)
            sections.want(log->_workname, len, log->_data);
        const long long size = sections.read(root, path);
        for (VxLog* log : file.second) {
            log->_pos = pos;
            log->_fullsize = size < 0 ? 0 : size;
        }
    }
    for (auto& log : logs) {
        mark(*log, note, limit);
        pushOwned(log.release());
    }

    // Job ids.
    const VxJobIdList& jobids = command.jobids();
    for (int i = 0; i < jobids.length(); ++i) {
        const VxJobId* id = jobids.get(i);
        if (id == nullptr) continue;
        VxLog* log = new VxLog(root, id->id(), id->subid(), cls, pos, len);
        mark(*log, note, limit);
        pushOwned(log);
    }
}
