/*
 * Turns a class number into a new empty record, by way of a constant table that pairs numbers with
 * creation functions. Creating a record, testing a number and listing the numbers all read this
 * one table, so a single new row extends all three together. Making a record finds the row first
 * and charges the decode budget second, so an unknown number costs the budget nothing. The long
 * include list is needed because each creation function is instantiated here and must see its
 * class in full.
 */
#include "net/VxMessageFactory.h"

#include <new>

#include "config/VxConfig.h"
#include "core/VxDecodeBudget.h"
#include "core/VxError.h"
#include "core/VxFile.h"
#include "core/VxHostStats.h"
#include "core/VxHostname.h"
#include "core/VxIntHash.h"
#include "core/VxMacAddress.h"
#include "core/VxOldError.h"
#include "core/VxStringHash.h"
#include "core/VxStringList.h"
#include "core/VxTime.h"
#include "core/VxTypeCodes.h"
#include "expr/VxValue.h"
#include "farm/VxAccess.h"
#include "farm/VxAdminOrder.h"
#include "farm/VxAdminResult.h"
#include "farm/VxBumpCommand.h"
#include "farm/VxDataTable.h"
#include "farm/VxDbField.h"
#include "farm/VxDuty.h"
#include "farm/VxHost.h"
#include "farm/VxModifyCommand.h"
#include "farm/VxOperation.h"
#include "farm/VxOption.h"
#include "farm/VxOrder.h"
#include "farm/VxPreference.h"
#include "farm/VxPropertyHash.h"
#include "farm/VxPropertyList.h"
#include "farm/VxQuery.h"
#include "farm/VxRequest.h"
#include "farm/VxResourceHash.h"
#include "farm/VxResourceList.h"
#include "farm/VxResult.h"
#include "farm/VxSupe.h"
#include "farm/VxSync.h"
#include "job/VxAssignment.h"
#include "job/VxCallbackId.h"
#include "job/VxCallbackList.h"
#include "job/VxCommand.h"
#include "job/VxEvent.h"
#include "job/VxFilter.h"
#include "job/VxHistory.h"
#include "job/VxJob.h"
#include "job/VxJobGraph.h"
#include "job/VxJobId.h"
#include "job/VxLog.h"
#include "job/VxLogList.h"
#include "job/VxPost.h"
#include "job/VxReport.h"
#include "job/VxReservationList.h"
#include "job/VxStatusTally.h"
#include "job/VxSubjob.h"
#include "job/VxSubscription.h"
#include "job/VxVariable.h"
#include "job/VxVariableId.h"
#include "job/VxWork.h"
#include "job/VxWorkId.h"
#include "job/VxWorkList.h"
#include "net/VxDomain.h"
#include "net/VxIntro.h"

namespace vxfactory {

namespace {

// A content made for a decode counts against the decode's budget (outside a decode the
// count is nothing); past the budget, nothing is made.
template <class T>
VxPack* create() {
    // The charge comes before the allocation, so a refused record never takes memory. It covers
    // the object's own size alone: for a class of 48 bytes, 48 is charged, whatever its members
    // may come to hold once it is filled.
    if (!VxDecodeBudget::charge(static_cast<int64_t>(sizeof(T)))) return nullptr;
    // With nothrow, running out of memory for the object gives null, the same answer as a refused
    // charge, so callers have one failure to test. It covers this allocation only, not an
    // exception thrown by the constructor itself.
    return new (std::nothrow) T();
}

// One table entry. Each instantiation of the template above has the same signature, returning the
// base pointer, so records of unrelated classes can share one plain array. That conversion needs
// every class listed to derive from VxPack.
struct Row {
    int number;
    VxPack* (*create)();
};

// Every class a message may carry, by its type code. 51 makes a configuration list (a
// configuration hash says 51 too, but travels only as a member of known class), and 200
// a plain value (the dynamic values all say 200).
const Row rows[] = {
    // job model
    {vxtype::VxJob, create<VxJob>},
    {vxtype::VxSubjob, create<VxSubjob>},
    {vxtype::VxJobList, create<VxJobList>},
    // A graph submission's answer is the graph itself: without a row the client could
    // never read it and would report every accepted graph as a failure.
    {vxtype::VxJobGraph, create<VxJobGraph>},
    {vxtype::VxWork, create<VxWork>},
    {vxtype::VxWorkList, create<VxWorkList>},
    {vxtype::VxEvent, create<VxEvent>},
    {vxtype::VxEventList, create<VxEventList>},
    {vxtype::VxJobIdList, create<VxJobIdList>},
    {vxtype::VxJobId, create<VxJobId>},
    {vxtype::VxStatusTally, create<VxStatusTally>},
    {vxtype::VxHistory, create<VxHistory>},
    {vxtype::VxHistoryList, create<VxHistoryList>},
    {vxtype::VxLog, create<VxLog>},
    {vxtype::VxLogList, create<VxLogList>},
    {vxtype::VxReport, create<VxReport>},
    {vxtype::VxCallbackList, create<VxCallbackList>},
    {vxtype::VxWorkId, create<VxWorkId>},
    {vxtype::VxVariable, create<VxVariable>},
    {vxtype::VxVariableList, create<VxVariableList>},
    {vxtype::VxVariableId, create<VxVariableId>},
    {vxtype::VxPost, create<VxPost>},
    {vxtype::VxPostList, create<VxPostList>},
    {vxtype::VxSubscription, create<VxSubscription>},
    {vxtype::VxSubscriptionList, create<VxSubscriptionList>},
    {vxtype::VxCallbackId, create<VxCallbackId>},
    // core, configuration and values
    {vxtype::VxTime, create<VxTime>},
    {vxtype::VxConfig, create<VxConfig>},
    {vxtype::VxConfigList, create<VxConfigList>},
    {vxtype::VxOldError, create<VxOldError>},
    {vxtype::VxStringList, create<VxStringList>},
    {vxtype::VxStringHash, create<VxStringHash>},
    {vxtype::VxFile, create<VxFile>},
    {vxtype::VxFileList, create<VxFileList>},
    {vxtype::VxError, create<VxError>},
    {vxtype::VxIntHash, create<VxIntHash>},
    {vxtype::VxValue, create<VxValue>},
    // messaging
    {vxtype::VxMacAddress, create<VxMacAddress>},
    {vxtype::VxIntro, create<VxIntro>},
    {vxtype::VxDomain, create<VxDomain>},
    // farm records
    {vxtype::VxHost, create<VxHost>},
    {vxtype::VxHostList, create<VxHostList>},
    {vxtype::VxHostname, create<VxHostname>},
    {vxtype::VxHostnameList, create<VxHostnameList>},
    {vxtype::VxHostStats, create<VxHostStats>},
    {vxtype::VxResourceList, create<VxResourceList>},
    {vxtype::VxReservationList, create<VxReservationList>},
    {vxtype::VxResourceHash, create<VxResourceHash>},
    {vxtype::VxRequest, create<VxRequest>},
    {vxtype::VxRequestList, create<VxRequestList>},
    {vxtype::VxPropertyList, create<VxPropertyList>},
    {vxtype::VxPropertyHash, create<VxPropertyHash>},
    {vxtype::VxAccess, create<VxAccess>},
    {vxtype::VxAccessList, create<VxAccessList>},
    // queries and commands
    {vxtype::VxFilterList, create<VxFilterList>},
    {vxtype::VxQuery, create<VxQuery>},
    {vxtype::VxCommand, create<VxCommand>},
    {vxtype::VxModifyCommand, create<VxModifyCommand>},
    {vxtype::VxBumpCommand, create<VxBumpCommand>},
    {vxtype::VxOperation, create<VxOperation>},
    {vxtype::VxResult, create<VxResult>},
    {vxtype::VxDutyList, create<VxDutyList>},
    {vxtype::VxOrder, create<VxOrder>},
    {vxtype::VxAdminOrder, create<VxAdminOrder>},
    {vxtype::VxAdminResult, create<VxAdminResult>},
    {vxtype::VxWorkIdList, create<VxWorkIdList>},
    {vxtype::VxCallbackIdList, create<VxCallbackIdList>},
    {vxtype::VxAssignment, create<VxAssignment>},
    {vxtype::VxAssignmentList, create<VxAssignmentList>},
    {vxtype::VxDataTable, create<VxDataTable>},
    {vxtype::VxDataTableList, create<VxDataTableList>},
    {vxtype::VxOptionList, create<VxOptionList>},
    {vxtype::VxDbField, create<VxDbField>},
    {vxtype::VxDbRow, create<VxDbRow>},
    {vxtype::VxDbRows, create<VxDbRows>},
    {vxtype::VxPreference, create<VxPreference>},
    {vxtype::VxSync, create<VxSync>},
    {vxtype::VxSupe, create<VxSupe>},
    {vxtype::VxSupeList, create<VxSupeList>},
};

// Scans the rows in order and returns the first match, so the order matters only if two rows carry
// the same number: the later one would never be reached here, though numbers() would still list
// it. The pointer refers to the static table and is not the caller's to free.
const Row* find(int classnumber) {
    for (const Row& r : rows)
        if (r.number == classnumber) return &r;
    // Null stands for an unknown number, and both callers test for it before using the row.
    return nullptr;
}

}  // namespace

// Null has three causes: a number without a row, a spent decode budget, or no memory. A caller
// that must tell the first from the others can ask registered() as well. The record comes from new
// and nothing here keeps a pointer to it, so releasing it falls to the caller.
VxPack* make(int classnumber) {
    const Row* r = find(classnumber);
    return r != nullptr ? r->create() : nullptr;
}

// Looks the number up without creating anything, so asking neither allocates a record nor charges
// the budget, and the answer stays true for a class whose creation has just been refused.
bool registered(int classnumber) { return find(classnumber) != nullptr; }

// Builds a fresh vector on each call, so the caller may sort or change the result without touching
// the table.
std::vector<int> numbers() {
    std::vector<int> out;
    for (const Row& r : rows)
        out.push_back(r.number);
    return out;
}

}  // namespace vxfactory
