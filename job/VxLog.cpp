/*
 * Lays out the log tree below a root and reads, creates and extends parts of it. The path
 * functions only put text together; the builders, readers and map functions take those paths to
 * the file classes along with the root, so that each level below the root can be checked as it is
 * entered. Reading by bytes ends in _loadBytes and reading by work item in _loadSections, and both
 * add to the text already held. A work item is found in two steps: readmap gives its instance,
 * then that instance's log is searched for its sections.
 */
#include "job/VxLog.h"

#include <sys/stat.h>
#include <unistd.h>

#include "core/VxDir.h"
#include "core/VxFieldTable.h"
#include "core/VxFile.h"
#include "core/VxPath.h"
#include "core/VxTime.h"
#include "core/VxTypeCodes.h"
#include "job/VxCommand.h"
#include "job/VxLogMapReader.h"
#include "job/VxLogSections.h"

namespace {

VxString joined(const VxString& root, const char* dir) {
    VxString path(root);
    path += "/";
    path += dir;
    return path;
}

VxString joined(const VxString& root, const char* dir, const VxString& name) {
    VxString path = joined(root, dir);
    path += "/";
    path += name;
    return path;
}

VxString joined(const VxString& root, const char* dir, int base) {
    VxString path = joined(root, dir);
    path += "/";
    path += VxLog::joblogbase(base);
    return path;
}

// The base comes from one number and the last level from another; the callers pass the same id for
// both, so job 12345 gives root/job/12000/12345.
VxString joined(const VxString& root, const char* dir, int base, int id) {
    VxString path = joined(root, dir, base);
    path += "/";
    path += id;
    return path;
}

// Makes every missing level of dir below root, each open to all, without following a
// link planted in the tree: a link where a level should be ends the build there.
void build(const VxString& root, const VxString& dir) {
    // The directories are made as a side effect of opening the last one, so the descriptor is only
    // closed again. A negative result is dropped, and callers that need to know must test the
    // directory themselves.
    const int fd = VxDir::openBelow(root, dir, true);
    if (fd >= 0) ::close(fd);
}

// A file named on its own is read as a file of its own directory: that directory is
// taken as given, the file itself is not opened through a link.
VxString ownDirectory(const VxString& path, VxString& file) {
    file = path;
    // A bare "run.out" becomes "./run.out", so there is a directory to open it below. A path
    // starting with "/" is kept as it is, since a "./" in front would make it relative.
    if (VxFile::dirbase(path).length() == 0 && (path.length() == 0 || path.get(0) != '/')) file = "./" + path;
    return VxFile::dirbase(file);
}

// root/<dir>/<name>/<name>. and "hst" for the class of that tree's history.
VxString namedFile(const VxString& root, const char* dir, const VxString& name, int cls, int historyClass) {
    VxString path = joined(root, dir, name);
    path += "/";
    path += name;
    path += ".";
    // Another class gets no extension and the name ends in its dot: for user "ann", class 108
    // gives "ann/ann.hst" and class 1 gives "ann/ann.".
    if (cls == historyClass) path += "hst";
    return path;
}

// Three numbers and a name with a separator between them: the form of a record's unique
// name and of a work-map line.
VxString joinedFields(int a, int b, int c, const VxString& name, char separator) {
    VxString text;
    text += a;
    text += separator;
    text += b;
    text += separator;
    text += c;
    text += separator;
    text += name;
    return text;
}

}  // namespace

VxLog::VxLog() : _jobid(-1), _id(0), _subid(-1), _workid(-1), _logtype(0), _pos(0), _cls(0), _fullsize(0) {}

VxLog::VxLog(const VxString& path) : VxLog() { loaddata(path, 0, -1); }

VxLog::VxLog(const VxString& root, int jobid, int subid, int cls, int pos, int len) : VxLog() {
    _cls = cls;
    _jobid = jobid;
    _subid = subid < 0 ? 0 : subid;
    // The file name uses the member _subid, already raised to 0, and not the parameter, which may
    // be negative.
    _loadBytes(root, joblogfile(root, jobid, _subid, cls), pos, len);
}

VxLog::VxLog(const VxString& root, int jobid, const VxString& workname, int cls, int pos, int count)
    : VxLog() {
    _cls = cls;
    _jobid = jobid;
    _workname = workname;
    // A work item missing from the map gives -1, which goes into the file name as it is: job 12
    // and class 1 then look for "12_-1.out".
    _subid = readmap(root, jobid, workname);
    _loadSections(root, joblogfile(root, jobid, _subid, cls), workname, pos, count);
}

VxLog& VxLog::copy(const VxLog& other) {
    _jobid = other._jobid;
    _subid = other._subid;
    _data = other._data;
    _host = other._host;
    _cls = other._cls;
    _workid = other._workid;
    _workname = other._workname;
    _pos = other._pos;
    _fullsize = other._fullsize;
    return *this;
}

long long VxLog::loaddata(const VxString& path, long long pos, long long len) {
    VxString file;
    const VxString root = ownDirectory(path, file);
    return _loadBytes(root, file, pos, len);
}

int VxLog::loaddata(const VxString& path, const VxString& workname, int pos, int count) {
    VxString file;
    const VxString root = ownDirectory(path, file);
    return _loadSections(root, file, workname, pos, count);
}

long long VxLog::_loadBytes(const VxString& root, const VxString& path, long long pos, long long len) {
    // This is the position asked for, not the one reached, and it is recorded even when the file
    // cannot be opened.
    _pos = static_cast<int>(pos);
    _fullsize = 0;
    const int fd = VxFile::openBelow(root, path, false);
    if (fd < 0) return -1;
    struct stat st;
    // The size is taken from the open descriptor, so it belongs to the same file as the bytes read
    // below even if the path is replaced in between.
    if (fstat(fd, &st) == 0) _fullsize = static_cast<long long>(st.st_size);
    const long long reached = VxFile::loadposFrom(fd, pos, len, _data);
    ::close(fd);
    return reached;
}

int VxLog::_loadSections(const VxString& root, const VxString& path, const VxString& workname, int pos,
                         int count) {
    VxLogSections sections;
    // The request has to be registered before read() runs: it names the work item, the line limit
    // and _data as the place where the sections go.
    sections.want(workname, count, _data);
    const long long size = sections.read(root, path);
    _pos = pos;
    // A negative size means the file could not be read; it is stored as 0, the same as _loadBytes
    // leaves on a failed open.
    _fullsize = size < 0 ? 0 : size;
    // The length counts text held before the call too, so a result above 0 does not by itself show
    // that a section was found.
    return _data.length();
}

// Work id 7 of job 12, instance 0, named "a" gives "7:12:0:a". The name comes last, so a ":"
// inside it does not shift the numbers.
VxString VxLog::uniquename() const { return joinedFields(_workid, _jobid, _subid, _workname, ':'); }

VxString VxLog::joblogdir(const VxString& root) { return joined(root, "job"); }

VxString VxLog::joblogbasedir(const VxString& root, int id) { return joined(root, "job", id); }

VxString VxLog::joblogdir(const VxString& root, int id) { return joined(root, "job", id, id); }

VxString VxLog::pgrplogdir(const VxString& root) { return joined(root, "pgrp"); }

VxString VxLog::pgrplogbasedir(const VxString& root, int id) { return joined(root, "pgrp", id); }

VxString VxLog::pgrplogdir(const VxString& root, int id) { return joined(root, "pgrp", id, id); }

VxString VxLog::hostlogdir(const VxString& root) { return joined(root, "host"); }

VxString VxLog::hostlogdir(const VxString& root, const VxString& host) { return joined(root, "host", host); }

VxString VxLog::userlogdir(const VxString& root) { return joined(root, "user"); }

VxString VxLog::userlogdir(const VxString& root, const VxString& user) { return joined(root, "user", user); }

VxString VxLog::joblogfile(const VxString& root, int id, int sub, int cls) {
    // Class 1 has bit 3 clear and gives "12345_0.out"; class 9 is 8 + 1 and gives "12345.vja",
    // whatever sub is.
    if ((cls & 8) == 0) return joblogfile(root, id, sub, logext(cls));
    VxString path = joblogdir(root, id);
    path += "/";
    path += id;
    path += ".";
    path += logext(cls);
    return path;
}

VxString VxLog::joblogfile(const VxString& root, int id, int sub, const VxString& ext) {
    VxString path = joblogdir(root, id);
    path += "/";
    path += id;
    path += "_";
    path += sub;
    path += ".";
    path += ext;
    return path;
}

VxString VxLog::hostlogfile(const VxString& root, const VxString& host, int cls) {
    return namedFile(root, "host", host, cls, 208);
}

VxString VxLog::userlogfile(const VxString& root, const VxString& user, int cls) {
    return namedFile(root, "user", user, cls, 108);
}

// The class numbers must agree with the bit 3 test in joblogfile: those below 8 name instance
// files, 8 to 15 job files. A class without a case, such as 12, gives an empty extension, so the
// file name ends in its dot.
VxString VxLog::logext(int cls) {
    switch (cls) {
    case 1: return VxString("out");
    case 2: return VxString("err");
    case 3: return VxString("sts");
    case 8: return VxString("hst");
    case 9: return VxString("vja");
    case 10: return VxString("acc");
    case 11: return VxString("cb");
    case 13: return VxString("xja");
    case 14: return VxString("mail");
    case 15: return VxString("map");
    default: return VxString();
    }
}

void VxLog::jobbuilddir(const VxString& root, int id) { build(root, joblogdir(root, id)); }

void VxLog::pgrpbuilddir(const VxString& root, int id) { build(root, pgrplogdir(root, id)); }

void VxLog::hostbuilddir(const VxString& root, const VxString& host) {
    // The name is checked here because hostlogdir joins it into the path unchecked. The job and
    // pgrp builders need no such test, as their levels are made from numbers.
    if (VxPath::component(host)) build(root, hostlogdir(root, host));
}

void VxLog::userbuilddir(const VxString& root, const VxString& user) {
    if (VxPath::component(user)) build(root, userlogdir(root, user));
}

// Only the directory is tested, so a job whose directory was built but has no log yet counts as
// local.
bool VxLog::islocal(const VxString& root, int id) { return VxDir::isdir(joblogdir(root, id)); }

bool VxLog::islocal(const VxString& root, const VxCommand& command) {
    const VxJobIdList& ids = command.jobids();
    for (int i = 0; i < ids.length(); ++i) {
        const VxJobId* id = ids.get(i);
        // Empty list entries are skipped, and the first job found locally settles the answer; a
        // command without job ids is not local.
        if (id != nullptr && islocal(root, id->id())) return true;
    }
    return false;
}

// The ids are left unnamed because the banner does not depend on them.
VxString VxLog::separate(int, int) {
    VxTime now;
    now.setToNow();
    VxString text("\n=================  vexo! - retry/requeue on ");
    text += now.ascii();
    text += "  ===================\n\n";
    return text;
}

VxString VxLog::uniquefile() { return VxFile::uniquefile(); }

void VxLog::writemap(const VxString& root, int id, int sub, int n, const VxString& workname) {
    // Job 12, instance 0, number 3 and name "shot" give the TAB-separated line "12 0 3 shot".
    // readmap relies on this form, so a change here must be matched in the map reader.
    VxString line = joinedFields(id, sub, n, workname, '\t');
    line += "\n";
    // Class 15 has bit 3 set, so sub does not enter the file name and all instances of a job
    // append to one map.
    VxFile::appendBelow(root, joblogfile(root, id, sub, 15), line);
}

int VxLog::readmap(const VxString& root, int id, const VxString& workname) {
    VxLogMapIndex index;
    // Entering the name before the read is what tells the reader which work item is wanted, as it
    // is given nothing else but the index. The length is passed so that a NUL byte in the name
    // does not cut the key short.
    VxLogMapEntry& entry = index[std::string(workname.value(), static_cast<size_t>(workname.length()))];
    VxLogMapReader::read(root, joblogfile(root, id, 0, 15), index);
    // The entry is a reference into index, filled in by the read above; when no line matched it
    // still holds its initial value.
    return entry.subid;
}

int VxLog::type() { return vxtype::VxLog; }

VxString VxLog::typeXML() { return VxString(vxxml::VxLog); }

const VxFieldTable& VxLog::fieldTable() const {
    // The order of the entries is the order of the record, which is why cls, number 4, stands
    // after host, number 5. Sorting them by number would change what is written.
    static const VxFieldTable& table = *new VxFieldTable{
        vxfield<&VxLog::_jobid>(1, "job_id"),
        vxfield<&VxLog::_subid>(2, "sub_id"),
        vxfield<&VxLog::_data>(3, "data"),
        vxfield<&VxLog::_host>(5, "host"),
        vxfield<&VxLog::_cls>(4, "cls"),
        vxfield<&VxLog::_workid>(6, "work_id"),
        vxfield<&VxLog::_workname>(7, "work_name"),
        vxfield<&VxLog::_pos>(8, "pos"),
        vxfield<&VxLog::_fullsize>(9, "fullsize"),
    };
    return table;
}
