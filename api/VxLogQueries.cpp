// Logs, history and queue counts: log texts from the log tree or, chunk by chunk, from
// the supervisor; one instance's log bytes from an offset; history lines and queue counts.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

#include "api/VxApi.h"
#include "api/VxApiLock.h"
#include "api/VxApiTesting.h"
#include "api/VxCall.h"
#include "api/VxCallSettings.h"
#include "api/VxLogChunks.h"
#include "api/VxLogRows.h"
#include "config/VxClientConfig.h"
#include "core/VxFile.h"
#include "core/VxLimits.h"
#include "job/VxLog.h"

namespace {

// The length of one chunk the supervisor is asked for.
const char* const kChunkLength = "1024000";

std::atomic<long long> remoteLogCap{vxlimit::RemoteLogBytes};

// The log root of local reads, or empty when they are off ("USE_SUPERVISOR").
VxString localRoot() {
    const VxCallSettings settings = VxCallSettings::here();
    const VxString& set = settings.clientlogpath();
    if (set == VxString("USE_SUPERVISOR")) return VxString();
    if (set.length() > 0) return set;
    return settings.config().client_logpath();
}

// Reads the logs of class cls from the log tree when one of command's jobs is there.
bool readLocally(const VxCommand& command, VxLogList& out, int cls) {
    const VxString root = localRoot();
    if (root.length() == 0 || !VxLog::islocal(root, command)) return false;
    out.load(root, command, cls);
    return true;
}

// The first field of the last filter named name, or null.
VxField* lastFilterField(VxCommand& command, const char* name, bool* present) {
    VxField* field = nullptr;
    const VxString wanted(name);
    for (int i = 0; i < command.filters().length(); ++i) {
        VxFilter* filter = command.filters().get(i);
        if (filter == nullptr || !(filter->name() == wanted)) continue;
        if (present != nullptr) *present = true;
        field = filter->fields().length() > 0 ? filter->fields().get(0) : nullptr;
    }
    return field;
}

// A filter name with one field text appended to command's filters; its field, or null
// when the list cannot take it.
VxField* appendFilter(VxCommand& command, const char* name, const char* text) {
    VxFilter* filter = new VxFilter(VxString(name));
    VxField* field = new VxField(VxString(text));
    if (!filter->fields().pushOwned(field) || !command.filters().pushOwned(filter)) return nullptr;
    return field;
}

// The chunked read: asks from the position until a chunk brings no text.
int readInChunks(const VxCall::Row& row, VxCommand& command, VxLogList& out) {
    VxField* posField = lastFilterField(command, "pos", nullptr);
    long long position = 0;
    if (posField != nullptr) {
        position = posField->value().longlongvalue();
        if (position < 0) {
            position = 0;
            posField->value(VxString("0"));
        }
    } else {
        posField = appendFilter(command, "pos", "0");
    }
    if (posField == nullptr || appendFilter(command, "len", kChunkLength) == nullptr) return 0;

    VxLogChunks chunks(out, position, remoteLogCap.load());
    for (;;) {
        VxCall call(row, &command);
        if (!call.talk() || !call.accepted()) return 0;
        VxLogList* logs = VxCall::contentAs<VxLogList>(call.reply(), vxtype::VxLogList);
        if (logs == nullptr) return 0;
        switch (chunks.merge(*logs)) {
        case VxLogChunks::Done: return 1;
        case VxLogChunks::Full:
        case VxLogChunks::Failed: posField->value(VxString(chunks.position())); return 0;
        case VxLogChunks::More: posField->value(VxString(chunks.position())); break;
        }
    }
}

}  // namespace

void _vx_remote_log_cap(long long bytes) { remoteLogCap = bytes > 0 ? bytes : vxlimit::RemoteLogBytes; }

int _vx_get_log(VxCommand& command, VxLogList& out, int cls) {
    if (cls != 1 && cls != 2) {
        std::fprintf(stderr, "ERROR: unknown logtype: %d\n", cls);
        return 0;
    }
    VxApiLock lock;
    if (readLocally(command, out, cls)) return 1;
    const VxCall::Row& row = cls == 1 ? vxrow::stdoutlog : vxrow::stderrlog;
    bool hasLength = false;
    lastFilterField(command, "len", &hasLength);
    if (!hasLength) return readInChunks(row, command, out);
    VxCall call(row, &command);
    return call.run(out);
}

int vxstdout(VxCommand& command, VxLogList& out) { return _vx_get_log(command, out, 1); }

int vxstderr(VxCommand& command, VxLogList& out) { return _vx_get_log(command, out, 2); }

int vxstats(VxCommand& command, VxLogList& out) {
    VxApiLock lock;
    if (readLocally(command, out, 3)) return 1;
    VxCall call(vxrow::stats, &command);
    return call.run(out);
}

int _vx_logstream(int jobid, int subid, int offset, VxString& out, int cls) {
    out.clear();
    VxString root;
    {
        VxClientConfig config;
        root = config.worker_logpath();
    }
    // The log tree is writable by everyone: only a regular file is read, never through a
    // link at any level (a pipe would hold the read for ever, a link may name a device or
    // another user's file), and no further than the size it had when opened.
    const int fd = VxFile::openBelow(root, VxLog::joblogfile(root, jobid, subid, cls), false);
    if (fd < 0) return -1;
    struct stat st;
    const long long size = fstat(fd, &st) == 0 ? static_cast<long long>(st.st_size) : 0;
    // A negative offset reads from the start; the answer is a position, so it stays an int.
    const long long start = offset < 0 ? 0 : offset;
    long long end = size < INT_MAX ? size : INT_MAX;
    char buffer[1 << 16];
    for (long long at = start; at < end;) {
        const long long want = end - at < static_cast<long long>(sizeof buffer) ? end - at : sizeof buffer;
        const ssize_t got = pread(fd, buffer, static_cast<size_t>(want), static_cast<off_t>(at));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        const char* nul = static_cast<const char*>(std::memchr(buffer, 0, static_cast<size_t>(got)));
        const int n = nul != nullptr ? static_cast<int>(nul - buffer) : static_cast<int>(got);
        const int before = out.length();
        out.append(buffer, n);
        if (out.length() != before + n || nul != nullptr) break;
        at += n;
    }
    ::close(fd);
    return static_cast<int>(start + out.length());
}

int vxstdoutstream(int jobid, int subid, int offset, VxString& out) {
    return _vx_logstream(jobid, subid, offset, out, 1);
}

int vxstderrstream(int jobid, int subid, int offset, VxString& out) {
    return _vx_logstream(jobid, subid, offset, out, 2);
}

int vxhist(VxCommand& command, VxHistoryList& out) {
    VxApiLock lock;
    VxCall call(vxrow::hist, &command);
    return call.run(out);
}

int vxqueuesummary(VxStringList& names, VxDataTableList& out) {
    VxApiLock lock;
    VxCall call(vxrow::queuesummary, &names);
    return call.run(out);
}

int vxqueuetally(VxDataTableList& out) {
    VxApiLock lock;
    VxCall call(vxrow::queuetally);
    return call.run(out);
}
