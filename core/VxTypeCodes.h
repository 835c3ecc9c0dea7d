/*
 * Two parallel tables of compile-time constants, keyed by class name: vxtype gives the number a
 * class reports from type(), vxxml the text it reports from typeXML(). A writer gets both through
 * those virtual methods, and a receiver compares an incoming number with the same constant, as
 * VxTime::offsetFromServer does with a reply's content type. Connection kinds form a second,
 * separate numbering inside vxtype, with two small helpers that name a kind and tell streams from
 * datagrams. Nothing here is mutable, so there is no set-up and no order of calls to respect.
 */
#ifndef VX_CORE_VXTYPECODES_H
#define VX_CORE_VXTYPECODES_H

// The type code and XML element name of every class of the library, in one place.
//
// The codes are a wire contract: a code travels as the class tag in front of every
// nested binary record and as the content type of every message, so they must never
// change. The XML name opens each record written in XML. Classes take both from here:
//     int type() override { return vxtype::VxJob; }
//     VxString typeXML() override { return VxString(vxxml::VxJob); }
//
// Irregular rows kept on purpose:
//  - 51 is reported by both VxConfigHash and VxConfigList, and both are "config_list";
//    a message factory creates a VxConfigList for it.
//  - 85 and 200 are shared by inheritance: VxDaemon answers VxServer's code, and the
//    four VxValue kinds answer VxValue's code and "value"; a factory creates a VxValue.
//  - VxJobLabelHash's XML name is "116", the digits of its own code.
//  - VxError is "err" while VxOldError is "error"; VxOperation is "operation_id_list".
//  - VxMediator is 200000, far outside the 1..204 range of all others.
// Classes marked without an XML name are not records and have no vxxml entry.

namespace vxtype {

// The constants bear the names of the classes themselves and can do so because they sit in a
// namespace. Write them qualified, as in vxtype::VxTime: a using-directive for vxtype would make a
// plain VxTime ambiguous between the class and the number wherever both are visible. The codes
// start at 1, which leaves 0 free; VxTimeService::converse uses 0 as the content type of a reply
// without content.
inline constexpr int VxJob = 1;
inline constexpr int VxStatus = 2;
inline constexpr int VxSubjob = 4;
// A list's code follows no formula from its element's: VxJob is 1 and its list 5, while VxSubjob
// is 4 and its list 6. Look each one up by name instead of adding to the element's code.
inline constexpr int VxJobList = 5;
inline constexpr int VxSubjobList = 6;
inline constexpr int VxMessage = 7;
inline constexpr int VxState = 8;
inline constexpr int VxHost = 9;
inline constexpr int VxResource = 10;
inline constexpr int VxResourceList = 11;
inline constexpr int VxHostList = 12;
inline constexpr int VxAddress = 13;
inline constexpr int VxWork = 14;
inline constexpr int VxWorkList = 15;
inline constexpr int VxEvent = 16;
inline constexpr int VxEventList = 17;
// Here the list comes before its element, 18 and then 19, the reverse of neighbours such as
// VxFilter 20 and VxFilterList 21.
inline constexpr int VxJobIdList = 18;
inline constexpr int VxJobId = 19;
inline constexpr int VxFilter = 20;
inline constexpr int VxFilterList = 21;
inline constexpr int VxField = 22;
inline constexpr int VxFieldList = 23;
inline constexpr int VxQuery = 24;
inline constexpr int VxAssignment = 25;
inline constexpr int VxAssignmentList = 26;
inline constexpr int VxReservation = 27;
inline constexpr int VxReservationList = 28;
inline constexpr int VxCommand = 30;
inline constexpr int VxStatusTally = 32;
// Besides being what VxTime::type() returns, this decides whether a clock measurement counts:
// offsetFromServer gives up on a reply whose content type is not 33, and _sync then puts an offset
// of 0 in force and leaves the offset file unwritten.
inline constexpr int VxTime = 33;
inline constexpr int VxHistory = 34;
inline constexpr int VxHistoryList = 35;
inline constexpr int VxLog = 36;
inline constexpr int VxLogList = 37;
inline constexpr int VxDataTable = 38;
inline constexpr int VxDataTableList = 39;
inline constexpr int VxJobStats = 42;
inline constexpr int VxReport = 43;
inline constexpr int VxDuty = 44;
inline constexpr int VxDutyList = 45;
inline constexpr int VxCallback = 46;
inline constexpr int VxCallbackList = 47;
inline constexpr int VxModifyCommand = 48;
inline constexpr int VxEnv = 49;
inline constexpr int VxConfig = 50;
// Two names for one number cannot both be case labels of the same switch, since duplicate labels
// do not compile. A dispatch on the code therefore has one branch for 51, and the number alone
// does not tell which of the two classes wrote the record.
inline constexpr int VxConfigHash = 51;
inline constexpr int VxConfigList = 51;
inline constexpr int VxOldError = 52;
inline constexpr int VxOption = 53;
inline constexpr int VxOptionList = 54;
inline constexpr int VxStringList = 55;
inline constexpr int VxStringHash = 56;
inline constexpr int VxWorkId = 59;
inline constexpr int VxWorkIdList = 60;
inline constexpr int VxDomain = 62;
inline constexpr int VxHostname = 63;
inline constexpr int VxHostnameList = 64;
inline constexpr int VxExpression = 65;
inline constexpr int VxExpressionList = 66;
inline constexpr int VxResourceHash = 67;
inline constexpr int VxReservationHash = 68;
inline constexpr int VxBumpCommand = 69;
inline constexpr int VxWorkHash = 70;
inline constexpr int VxPack = 71;
// From here to VxConfigFile the names have no counterpart in vxxml, so a typeXML() written in the
// usual pattern for one of them would not compile.
inline constexpr int VxString = 72;
inline constexpr int VxScalar = 73;
inline constexpr int VxClient = 74;
inline constexpr int VxClientConfig = 75;
inline constexpr int VxJobConfig = 76;
inline constexpr int VxPath = 77;
inline constexpr int VxDir = 78;
inline constexpr int VxConfigFile = 80;
// A test of type() against 85 holds for a daemon as well as for a server, so it cannot be used to
// tell the two apart.
inline constexpr int VxDaemon = 85;
inline constexpr int VxServer = 85;
inline constexpr int VxRange = 89;
inline constexpr int VxProperty = 90;
inline constexpr int VxPropertyList = 91;
inline constexpr int VxPropertyHash = 92;
inline constexpr int VxRequest = 93;
inline constexpr int VxRequestList = 94;
inline constexpr int VxAccess = 95;
inline constexpr int VxAccessList = 96;
inline constexpr int VxMacro = 98;
inline constexpr int VxGroupAccess = 101;
inline constexpr int VxGroupAccessList = 102;
inline constexpr int VxFile = 105;
inline constexpr int VxJobLink = 111;
inline constexpr int VxJobLinkList = 112;
inline constexpr int VxJobGraph = 113;
inline constexpr int VxJobNode = 114;
inline constexpr int VxJobNodeList = 115;
inline constexpr int VxJobLabelHash = 116;
// Lists can lie well away from their element: VxFile is 105 and this is 119, just as VxMacAddress
// is 155 and its list 177.
inline constexpr int VxFileList = 119;
inline constexpr int VxVariable = 120;
inline constexpr int VxVariableList = 121;
inline constexpr int VxVariableHash = 122;
inline constexpr int VxVariableId = 130;
inline constexpr int VxVariableIdList = 131;
inline constexpr int VxOperation = 132;
inline constexpr int VxPost = 133;
inline constexpr int VxPostList = 134;
inline constexpr int VxSubscription = 152;
inline constexpr int VxSubscriptionList = 153;
inline constexpr int VxPathMap = 154;
inline constexpr int VxMacAddress = 155;
// This code and VxPackage below are also without an entry in vxxml.
inline constexpr int VxPackObj = 156;
inline constexpr int VxPackage = 167;
inline constexpr int VxOrder = 169;
inline constexpr int VxIntro = 170;
inline constexpr int VxSync = 171;
inline constexpr int VxSupe = 172;
inline constexpr int VxSupeList = 173;
inline constexpr int VxJobIdHash = 174;
inline constexpr int VxError = 175;
inline constexpr int VxIntHash = 176;
inline constexpr int VxMacAddressList = 177;
inline constexpr int VxReference = 180;
inline constexpr int VxHostStats = 181;
inline constexpr int VxPassword = 182;
inline constexpr int VxPasswordList = 183;
// List first again: 186 is the list and 187 the single VxFault, so swapping them to match the
// usual order would change what both codes mean to a peer.
inline constexpr int VxFaultList = 186;
inline constexpr int VxFault = 187;
inline constexpr int VxResult = 188;
inline constexpr int VxAdminOrder = 189;
inline constexpr int VxAdminResult = 190;
inline constexpr int VxCallbackId = 197;
inline constexpr int VxCallbackIdList = 198;
// The five names that equal 200 are interchangeable to the compiler. A comparison with VxWatchDog
// is also true for a VxScreenSaver, so the concrete kind has to be learned from something other
// than the code.
inline constexpr int VxLoadMonitor = 200;
inline constexpr int VxScreenSaver = 200;
inline constexpr int VxValue = 200;
inline constexpr int VxWatchDog = 200;
inline constexpr int VxWeekCalendar = 200;
inline constexpr int VxDbField = 201;
inline constexpr int VxDbRow = 202;
inline constexpr int VxDbRows = 203;
inline constexpr int VxPreference = 204;
// 200000 is more than 65535, so a variable or field that carries a type code needs more than 16
// bits, although the other codes would fit in one byte.
inline constexpr int VxMediator = 200000;

// A connection answers its connection kind instead of a class code. A connection is
// never serialised, so the kinds have plain names rather than XML names.
inline constexpr int VxConnectionTcp = 1;
// Kinds reuse numbers that are class codes too: 2 is also VxStatus, 4 VxSubjob, 5 VxJobList and 7
// VxMessage. A bare number has a meaning only once it is known whether it came from a connection
// or a record.
inline constexpr int VxConnectionUdp = 2;
inline constexpr int VxConnectionRawTcp = 4;
inline constexpr int VxConnectionSslTcp = 5;
inline constexpr int VxConnectionSslRawTcp = 7;

// These arrays last as long as the process, so connectionKindName can hand out pointers to them
// that the caller may keep and must not free.
inline constexpr char VxConnectionTcpName[] = "tcp";
inline constexpr char VxConnectionUdpName[] = "udp";
inline constexpr char VxConnectionRawTcpName[] = "raw_tcp";
inline constexpr char VxConnectionSslTcpName[] = "ssl_tcp";
inline constexpr char VxConnectionSslRawTcpName[] = "ssl_raw_tcp";

// Name of a connection kind, or nullptr for a value that is not a kind.
inline const char* connectionKindName(int kind) {
    // A new kind needs a case here as well as its constant and name; without one it is reported as
    // no kind at all. If it runs over a stream, isStreamKind must list it too.
    switch (kind) {
    case VxConnectionTcp: return VxConnectionTcpName;
    case VxConnectionUdp: return VxConnectionUdpName;
    case VxConnectionRawTcp: return VxConnectionRawTcpName;
    case VxConnectionSslTcp: return VxConnectionSslTcpName;
    case VxConnectionSslRawTcp: return VxConnectionSslRawTcpName;
    // The numbering has gaps, so 3 and 6 end here just as 0 does. Callers must test for nullptr
    // before reading the text.
    default: return nullptr;
    }
}

// The kinds that run over a TCP stream: a connection of one of them connects its own
// socket and owns one it wraps (a socket a server accepted for it); a server listens
// and accepts for them.
inline constexpr bool isStreamKind(int kind) {
    // The stream kinds are listed one by one, so false means either UDP or a value that is no
    // kind: both 2 and 3 give false. A caller that takes false to mean UDP must already know that
    // the kind is valid.
    return kind == VxConnectionTcp || kind == VxConnectionRawTcp || kind == VxConnectionSslTcp ||
           kind == VxConnectionSslRawTcp;
}

}  // namespace vxtype

namespace vxxml {

// Arrays rather than pointers, so sizeof yields the text's length plus its closing NUL: 4 for
// "job". Like the codes, they are inline, so every source file that includes the header shares one
// object per name.
inline constexpr char VxJob[] = "job";
inline constexpr char VxStatus[] = "status";
inline constexpr char VxSubjob[] = "subjob";
inline constexpr char VxJobList[] = "job_list";
inline constexpr char VxSubjobList[] = "subjob_list";
inline constexpr char VxMessage[] = "message";
inline constexpr char VxState[] = "state";
inline constexpr char VxHost[] = "host";
inline constexpr char VxResource[] = "resource";
inline constexpr char VxResourceList[] = "resource_list";
inline constexpr char VxHostList[] = "host_list";
inline constexpr char VxAddress[] = "address";
inline constexpr char VxWork[] = "work";
inline constexpr char VxWorkList[] = "work_list";
inline constexpr char VxEvent[] = "event";
inline constexpr char VxEventList[] = "event_list";
inline constexpr char VxJobIdList[] = "job_id_list";
inline constexpr char VxJobId[] = "job_id";
inline constexpr char VxFilter[] = "filter";
inline constexpr char VxFilterList[] = "filter_list";
inline constexpr char VxField[] = "field";
inline constexpr char VxFieldList[] = "field_list";
inline constexpr char VxQuery[] = "query";
inline constexpr char VxAssignment[] = "assignment";
inline constexpr char VxAssignmentList[] = "assignment_list";
inline constexpr char VxReservation[] = "reservation";
inline constexpr char VxReservationList[] = "reservation_list";
inline constexpr char VxCommand[] = "command";
inline constexpr char VxStatusTally[] = "status_tally";
inline constexpr char VxTime[] = "time";
inline constexpr char VxHistory[] = "history";
inline constexpr char VxHistoryList[] = "history_list";
inline constexpr char VxLog[] = "log";
inline constexpr char VxLogList[] = "log_list";
inline constexpr char VxDataTable[] = "data_table";
inline constexpr char VxDataTableList[] = "data_table_list";
inline constexpr char VxJobStats[] = "job_stats";
inline constexpr char VxReport[] = "report";
inline constexpr char VxDuty[] = "duty";
inline constexpr char VxDutyList[] = "duty_list";
inline constexpr char VxCallback[] = "callback";
inline constexpr char VxCallbackList[] = "callback_list";
inline constexpr char VxModifyCommand[] = "modify_command";
inline constexpr char VxEnv[] = "env";
inline constexpr char VxConfig[] = "config";
// Where two classes share a text they share the code as well, here 51 and for "value" 200, so
// going from an XML name to a code still gives a single answer.
inline constexpr char VxConfigHash[] = "config_list";
inline constexpr char VxConfigList[] = "config_list";
inline constexpr char VxOldError[] = "error";
inline constexpr char VxOption[] = "option";
inline constexpr char VxOptionList[] = "option_list";
inline constexpr char VxStringList[] = "string_list";
inline constexpr char VxStringHash[] = "string_hash";
inline constexpr char VxWorkId[] = "work_id";
inline constexpr char VxWorkIdList[] = "work_id_list";
inline constexpr char VxDomain[] = "domain";
// The texts are not a mechanical conversion of the class names: VxHostname gains an underscore
// here, while VxPathMap and VxMacAddress become "pathmap" and "macaddress" without one. Take the
// constant; never build the name from the class.
inline constexpr char VxHostname[] = "host_name";
inline constexpr char VxHostnameList[] = "host_name_list";
inline constexpr char VxExpression[] = "expression";
inline constexpr char VxExpressionList[] = "expression_list";
inline constexpr char VxResourceHash[] = "resource_hash";
inline constexpr char VxReservationHash[] = "reservation_hash";
inline constexpr char VxBumpCommand[] = "bump_command";
inline constexpr char VxWorkHash[] = "work_hash";
inline constexpr char VxPack[] = "pack";
inline constexpr char VxProperty[] = "property";
inline constexpr char VxPropertyList[] = "property_list";
inline constexpr char VxPropertyHash[] = "property_hash";
inline constexpr char VxRequest[] = "request";
inline constexpr char VxRequestList[] = "request_list";
inline constexpr char VxAccess[] = "access";
inline constexpr char VxAccessList[] = "access_list";
inline constexpr char VxMacro[] = "macro";
inline constexpr char VxGroupAccess[] = "group_access";
inline constexpr char VxGroupAccessList[] = "group_access_list";
inline constexpr char VxFile[] = "file";
inline constexpr char VxJobLink[] = "job_link";
inline constexpr char VxJobLinkList[] = "job_link_list";
inline constexpr char VxJobGraph[] = "job_graph";
inline constexpr char VxJobNode[] = "job_node";
inline constexpr char VxJobNodeList[] = "job_node_list";
// A literal of its own, not computed from vxtype::VxJobLabelHash, so the compiler does not keep
// the two in step.
inline constexpr char VxJobLabelHash[] = "116";
inline constexpr char VxFileList[] = "file_list";
inline constexpr char VxVariable[] = "variable";
inline constexpr char VxVariableList[] = "variable_list";
inline constexpr char VxVariableHash[] = "variable_hash";
inline constexpr char VxVariableId[] = "variable_id";
inline constexpr char VxVariableIdList[] = "variable_id_list";
// The _list ending does not mirror the class name in this row, so the suffix of an element name is
// no reliable sign of which class it opens.
inline constexpr char VxOperation[] = "operation_id_list";
inline constexpr char VxPost[] = "post";
inline constexpr char VxPostList[] = "post_list";
inline constexpr char VxSubscription[] = "subscription";
inline constexpr char VxSubscriptionList[] = "subscription_list";
inline constexpr char VxPathMap[] = "pathmap";
inline constexpr char VxMacAddress[] = "macaddress";
inline constexpr char VxOrder[] = "order";
inline constexpr char VxIntro[] = "intro";
inline constexpr char VxSync[] = "sync";
inline constexpr char VxSupe[] = "supe";
inline constexpr char VxSupeList[] = "supe_list";
inline constexpr char VxJobIdHash[] = "job_id_hash";
inline constexpr char VxError[] = "err";
inline constexpr char VxIntHash[] = "int_hash";
inline constexpr char VxMacAddressList[] = "macaddress_list";
inline constexpr char VxReference[] = "reference";
inline constexpr char VxHostStats[] = "host_stats";
inline constexpr char VxPassword[] = "password";
inline constexpr char VxPasswordList[] = "password_list";
inline constexpr char VxFaultList[] = "fault_list";
inline constexpr char VxFault[] = "fault";
inline constexpr char VxResult[] = "result";
inline constexpr char VxAdminOrder[] = "admin_order";
inline constexpr char VxAdminResult[] = "admin_result";
inline constexpr char VxCallbackId[] = "callback_id";
inline constexpr char VxCallbackIdList[] = "callback_id_list";
// The texts from here to VxWeekCalendar are equal, yet each is a separate array with its own
// address. Compare element names by content, not by pointer.
inline constexpr char VxLoadMonitor[] = "value";
inline constexpr char VxScreenSaver[] = "value";
inline constexpr char VxValue[] = "value";
inline constexpr char VxWatchDog[] = "value";
inline constexpr char VxWeekCalendar[] = "value";
inline constexpr char VxDbField[] = "db_field";
inline constexpr char VxDbRow[] = "db_row";
inline constexpr char VxDbRows[] = "db_rows";
inline constexpr char VxPreference[] = "preference";
inline constexpr char VxMediator[] = "mediator";

}  // namespace vxxml

#endif
