#ifndef VX_JOB_VXLOG_H
#define VX_JOB_VXLOG_H

#include "core/VxPack.h"
#include "core/VxString.h"

class VxCommand;
class VxFieldTable;

// The text of one log file of the job log tree, or of one work item's section of an
// instance log, with what identifies it; and the layout of that tree.
//
// The tree lies below a root the caller passes in (the worker's or the client's log
// path):
//   root/job/<base>/<id>/<id>_<sub>.<ext>   per instance (classes 1 out, 2 err, 3 sts)
//   root/job/<base>/<id>/<id>.<ext>         per job (8 hst, 9 vja, 10 acc, 11 cb,
//                                           13 xja, 14 mail, 15 map)
//   root/pgrp/<base>/<id>, root/host/<host>, root/user/<user>
// where base is the id with its last three decimal digits zeroed (12345 lies in 12000).
// Bit 3 of a class alone decides whether a file name has the instance part.
//
// The work map (<id>.map) has one line per work item run: job id, instance id, a number
// of the writer's and the work name, TAB-separated. An instance log holds marker lines
// "got work: <n>:<name> - ..." that open a work item's section.
//
// Record: binary fields jobid 1, subid 2, data 3, host 5, cls 4, workid 6, workname 7,
// pos 8, fullsize 9 (int64), in that order; XML elements "job_id", "sub_id", "data",
// "host", "cls", "work_id", "work_name", "pos", "fullsize" in the same order. id and
// logtype are held in memory only and never copied.
class VxLog : public VxPack {
public:
    VxLog();
    VxLog(const VxLog& other) : VxLog() { copy(other); }
    VxLog& operator=(const VxLog& other) { return copy(other); }
    VxLog& copy(const VxLog& other);

    // The whole file.
    explicit VxLog(const VxString& path);
    // Bytes of an instance's log from pos (from the end when negative), len of them (all
    // when negative); a negative subjob id reads instance 0.
    VxLog(const VxString& root, int jobid, int subid, int cls, int pos, int len);
    // The sections of a work item in the log of the instance the work map names for it,
    // at most count lines when count is positive.
    VxLog(const VxString& root, int jobid, const VxString& workname, int cls, int pos, int count);

    int jobid() const { return _jobid; }
    int jobid(int v) { return _jobid = v; }
    int id() const { return _id; }
    int id(int v) { return _id = v; }
    int subid() const { return _subid; }
    int subid(int v) { return _subid = v; }
    int workid() const { return _workid; }
    int workid(int v) { return _workid = v; }
    int logtype() const { return _logtype; }
    int logtype(int v) { return _logtype = v; }
    int pos() const { return _pos; }
    int pos(int v) { return _pos = v; }
    int cls() const { return _cls; }
    int cls(int v) { return _cls = v; }
    const VxString& workname() const { return _workname; }
    void workname(const VxString& v) { _workname = v; }
    const VxString& host() const { return _host; }
    void host(const VxString& v) { _host = v; }
    const VxString& data() const { return _data; }
    void data(const VxString& v) { _data = v; }
    void data(const char* bytes, int length) { _data.copy(bytes, length); }
    void append(const VxString& text) { _data += text; }
    long long fullsize() const { return _fullsize; }

    // Appends bytes of the file (as the byte-range constructor reads them), records pos
    // and the file's size, and returns the position reached, -1 at the end of the file or
    // when it cannot be read.
    long long loaddata(const VxString& path, long long pos, long long len);
    // Appends the sections of workname in the file (at most count lines when count is
    // positive), records pos and the file's size, and returns the length of data.
    // Both read only a regular file and never through a symbolic link in its place (a
    // log's directory is writable by everyone): such a path reads as no log, size 0.
    int loaddata(const VxString& path, const VxString& workname, int pos, int count);

    // workid, jobid, subid and workname joined by ":".
    VxString uniquename() const;

    // ---- the tree ----
    static VxString joblogdir(const VxString& root);
    static int joblogbase(int id) { return id / 1000 * 1000; }
    static VxString joblogbasedir(const VxString& root, int id);
    static VxString joblogdir(const VxString& root, int id);
    static VxString pgrplogdir(const VxString& root);
    static VxString pgrplogbasedir(const VxString& root, int id);
    static VxString pgrplogdir(const VxString& root, int id);
    static VxString hostlogdir(const VxString& root);
    static VxString hostlogdir(const VxString& root, const VxString& host);
    static VxString userlogdir(const VxString& root);
    static VxString userlogdir(const VxString& root, const VxString& user);
    static VxString joblogfile(const VxString& root, int id, int sub, int cls);
    static VxString joblogfile(const VxString& root, int id, int cls) { return joblogfile(root, id, 0, cls); }
    static VxString joblogfile(const VxString& root, int id, int sub, const VxString& ext);
    static VxString hostlogfile(const VxString& root, const VxString& host, int cls);
    static VxString userlogfile(const VxString& root, const VxString& user, int cls);
    static VxString logext(int cls);

    // Create each level with every permission bit set, existing levels included: the tree
    // is written by every worker and user. Failures are silent. Levels below root are
    // made and entered without following a link: a link in place of a level ends the
    // build there, so nothing is made where it points. The host and user
    // builders create nothing for a name that cannot stand as one path component (empty,
    // ".", "..", holding "/" or a NUL byte): such a name would reach outside the tree.
    static void jobbuilddir(const VxString& root, int id);
    static void pgrpbuilddir(const VxString& root, int id);
    static void hostbuilddir(const VxString& root, const VxString& host);
    static void userbuilddir(const VxString& root, const VxString& user);

    // Whether the job's directory exists below root; for a command, whether that holds
    // for one of its job ids (its work ids are not consulted).
    static bool islocal(const VxString& root, int id);
    static bool islocal(const VxString& root, const VxCommand& command);

    // The banner written between two runs of an instance, with the current time.
    static VxString separate(int jobid, int subid);
    // "vexo<pid>u<n>.tmp", from the counter the file class uses, so no two callers in a
    // process are handed one name. The name is predictable: a caller that creates such
    // a file in a shared directory does so with O_CREAT|O_EXCL.
    static VxString uniquefile();

    // Appends a line of the job's work map (the directory is not created). Nothing is
    // written when a level of the tree or the map itself is a link (symbolic or hard:
    // a file with a second name) or no regular file.
    static void writemap(const VxString& root, int id, int sub, int n, const VxString& workname);
    // The instance the work map records for workname (its first line), -1 when none. The
    // map is read as a stream (VxLogMapReader::read); one longer than vxlimit::LogMapBytes
    // reads as a missing one.
    static int readmap(const VxString& root, int id, const VxString& workname);

    int type() override;
    VxString typeXML() override;

protected:
    const VxFieldTable& fieldTable() const override;

private:
    friend class VxLogList;

    // The readers of a file of the tree below root (VxFile::openBelow).
    long long _loadBytes(const VxString& root, const VxString& path, long long pos, long long len);
    int _loadSections(const VxString& root, const VxString& path, const VxString& workname, int pos,
                      int count);

    int _jobid;
    int _id;
    int _subid;
    int _workid;
    VxString _workname;
    int _logtype;
    VxString _host;
    VxString _data;
    int _pos;
    int _cls;
    long long _fullsize;
};

#endif
