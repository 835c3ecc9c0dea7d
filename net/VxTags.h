#ifndef VX_NET_VXTAGS_H
#define VX_NET_VXTAGS_H

// The tag of every message the library sends or understands. A request's tag names the
// operation, a reply's tag its outcome. The numbers are a wire contract shared with the
// supervisors and workers: they never change.
//
// Beside each request: its target, the content it carries -> the reply content expected
// ("-" for none). "result" stands for a VxResult when the reply's version is 530 or more,
// else the id list named after it. A few numbers serve two operations, told apart by the
// peer that receives them (the supervisor or a worker) or by the content they carry:
// 100, 101, 111 and 1100. No other two names share a number.
namespace vxtag {

// Reply tags.
inline constexpr int NoAnswer = 0;    // the peer ignored the request; taken as a failed conversation
inline constexpr int Ok = 1;          // accepted
inline constexpr int Refused = 3;     // the peer denies the request for lack of rights
inline constexpr int Error = 4;       // failed; the content is a VxOldError or a VxError
inline constexpr int Rejected = 5;    // the peer has reached its number of connections
inline constexpr int Redirect = 7;    // ask the host named by the VxHostname content instead
inline constexpr int Shutdown = 203;  // the worker orders the job instance to end

// Questions to the supervisor and the workers.
inline constexpr int JobInfo = 100;             // supervisor: VxQuery -> VxJobList
inline constexpr int InstanceAssignment = 100;  // local worker: VxJobId -> VxAssignment
inline constexpr int HostInfo = 101;            // supervisor: VxQuery -> VxHostList
inline constexpr int WorkerInfo = 101;          // worker: - -> VxHost
inline constexpr int History = 103;             // supervisor: VxCommand -> VxHistoryList
inline constexpr int StdoutLog = 104;           // supervisor: VxCommand (pos, len) -> VxLogList
inline constexpr int StderrLog = 105;           // supervisor: VxCommand (pos, len) -> VxLogList
inline constexpr int QueueSummary = 106;        // supervisor: VxStringList -> VxDataTableList
inline constexpr int CurrentTime = 107;         // supervisor: - -> VxTime
inline constexpr int WorkerAssignments = 108;   // worker: - -> VxAssignmentList
inline constexpr int FarmInfo = 109;            // supervisor: VxStringList (one key) -> VxStringList
inline constexpr int Stats = 110;               // supervisor: VxCommand -> VxLogList
inline constexpr int SupervisorConfig = 111;    // supervisor: - -> VxConfig
inline constexpr int WorkerConfig = 111;        // worker: - -> VxConfig
inline constexpr int DutyInfo = 112;            // supervisor: - -> VxDutyList
inline constexpr int QueueTally = 115;          // supervisor: - -> VxDataTableList
inline constexpr int IsAdmin = 117;             // supervisor: VxStringList (the user) -> VxValue

// Submission and job commands, all to the supervisor except the job's own report.
inline constexpr int Submit = 200;         // VxJobList -> VxJobList
inline constexpr int SubmitFlagged = 232;  // the same, with the submit flag set
inline constexpr int RemoveJob = 201;      // VxCommand (action = tag) -> result (VxJobIdList)
inline constexpr int KillJob = 207;        // as RemoveJob
inline constexpr int InterruptJob = 208;   // as RemoveJob
inline constexpr int PreemptJob = 209;     // as RemoveJob
inline constexpr int BlockJob = 210;       // as RemoveJob
inline constexpr int UnblockJob = 215;     // as RemoveJob
inline constexpr int SuspendJob = 216;     // as RemoveJob
inline constexpr int ResumeJob = 217;      // as RemoveJob
inline constexpr int RequeueJob = 219;     // as RemoveJob
inline constexpr int RetryJob = 220;       // as RemoveJob
inline constexpr int MigrateJob = 224;     // as RemoveJob
inline constexpr int ShoveJob = 225;       // as RemoveJob
inline constexpr int RetireJob = 227;      // as RemoveJob
inline constexpr int ResetJob = 231;       // as RemoveJob
inline constexpr int ReportJob = 206;      // local worker: VxSubjob -> Ok, Error or Shutdown
inline constexpr int ModifyJob = 211;      // VxModifyCommand -> result (VxJobIdList)
inline constexpr int BumpJob = 223;        // VxBumpCommand (1 top, 2 bottom) -> result (VxJobIdList)

// Reachability and the supervisor's selection.
inline constexpr int Ping = 400;        // any peer: - -> Ok with nothing, a VxOldError or a VxIntro
inline constexpr int Discover = 401;    // broadcast: VxDomain -> an answer that may carry a VxDomain
inline constexpr int JoinDomain = 402;  // supervisor: - -> VxDomain

// Work items of a running job instance and commands on them.
inline constexpr int RequestWork = 600;   // sub-supervisor: VxJobId -> VxWork
inline constexpr int ReportWork = 602;    // sub-supervisor or local worker: VxWork -> not examined
inline constexpr int RetryWork = 604;     // supervisor: VxCommand (action = tag) -> result (VxWorkIdList)
inline constexpr int KillWork = 605;      // as RetryWork
inline constexpr int BlockWork = 608;     // as RetryWork
inline constexpr int UnblockWork = 610;   // as RetryWork
inline constexpr int RequeueWork = 613;   // as RetryWork
inline constexpr int CompleteWork = 614;  // as RetryWork
inline constexpr int RetireWork = 615;    // as RetryWork

// Callbacks and variables.
inline constexpr int SubmitCallback = 801;  // supervisor: VxCallbackList -> VxCallbackList
inline constexpr int RemoveCallback = 802;  // supervisor: VxCommand -> result (VxJobIdList)
inline constexpr int Trigger = 803;         // supervisor: VxStringList -> Ok when executed
inline constexpr int GetVariable = 900;     // supervisor or local worker: VxVariableId -> VxVariable
inline constexpr int SetVariable = 901;     // supervisor or local worker: VxVariable -> -
inline constexpr int DeleteVariable = 902;  // supervisor: VxVariableId -> -

// Administration of the farm, to the supervisor unless a worker is named.
inline constexpr int SetPermissions = 1000;          // VxAdminOrder -> Ok
inline constexpr int DeleteWorker = 1001;            // VxStringList -> Refused
inline constexpr int JobOrder = 1002;                // VxQuery -> VxJobList
inline constexpr int HostOrder = 1003;               // VxQuery -> VxHostList
inline constexpr int SendWorkerConfig = 1004;        // VxConfigHash -> Refused
inline constexpr int Users = 1008;                   // - -> VxAccessList
inline constexpr int UpdateWorkerVariables = 1010;   // worker: VxStringHash -> -
inline constexpr int UpdatePassword = 1011;          // VxAdminOrder (user, domain, password) -> Refused
inline constexpr int UpdateResource = 1014;          // VxResourceList -> Refused
inline constexpr int QueueWorkers = 1019;            // VxOrder -> VxResult (its host names)
inline constexpr int Resources = 1020;               // - -> VxResourceList
inline constexpr int SupervisorMode = 1022;          // VxStringList ("set" or "unset", bits) -> Refused
inline constexpr int AdminCommand = 1025;            // VxStringList (one word) -> Error, Refused
inline constexpr int LockWorkers = 1026;             // VxOrder -> result (VxHostnameList)
inline constexpr int RebootWorkers = 1030;           // as LockWorkers
inline constexpr int ShutdownWorkers = 1031;         // as LockWorkers
inline constexpr int CheckPassword = 1032;           // - -> Refused
inline constexpr int UpdateWorkerProperties = 1033;  // worker: VxPropertyList -> Error
inline constexpr int UpdateWorkerResources = 1034;   // worker: VxResourceList -> Error
inline constexpr int SupervisorInfo = 1035;          // - -> VxSupeList
inline constexpr int UndeleteWorker = 1038;          // VxStringList -> Refused
inline constexpr int AdminOrder = 1040;              // VxAdminOrder -> VxAdminResult
inline constexpr int DeleteWorkerProperties = 1051;  // worker: VxStringList -> Error
inline constexpr int DeleteWorkerResources = 1052;   // worker: VxStringList -> Error

// Posts, graphs and waiting for triggers, to the supervisor.
inline constexpr int SubmitPost = 1100;   // VxPostList -> -
inline constexpr int SubmitGraph = 1100;  // VxJobGraph -> VxJobGraph
inline constexpr int WaitFor = 1102;      // VxPost -> -

// What the supervisor pushes to a waiting client's listener when the triggers fire; the
// listener takes each tag with its own content class only.
inline constexpr int PushPost = 1101;          // VxPost
inline constexpr int PushText = 1104;          // VxStringList
inline constexpr int PushSubscription = 1201;  // VxPropertyHash

// Files and preferences on the supervisor.
inline constexpr int GetFiles = 1401;          // VxStringList (file names) -> VxFileList
inline constexpr int ListFiles = 1403;         // - -> VxStringList
inline constexpr int GetPreferences = 1501;    // VxPreference -> VxDbRows
inline constexpr int SetPreference = 1502;     // VxPreference -> Error
inline constexpr int DeletePreference = 1503;  // VxPreference -> Error

}  // namespace vxtag

#endif
