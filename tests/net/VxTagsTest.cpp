/*
 * Guards the message numbers of vxtag against accidental reuse. A table pairs the names listed
 * here with their numbers; the test groups the names by number and compares the groups with a
 * short list of expected pairs, in both directions. A number shared by names outside that list
 * fails, and so does a listed pair that no longer shares its number. A name alone on an unlisted
 * number passes, whatever the number is.
 */
#include "net/VxTags.h"

#include <map>
#include <set>
#include <string>

#include <gtest/gtest.h>

namespace {

// The label and the value come from the same token, so a row cannot carry the name of one constant
// and the number of another: TAG(Ok) gives { "Ok", vxtag::Ok }.
#define TAG(name) \
    { #name, vxtag::name }

struct Named {
    const char* name;
    int tag;
};

// Every name of the header. A name that takes another's number by a slip would send one
// operation as another, or read one outcome as another.
const Named kAll[] = {
    TAG(NoAnswer),
    TAG(Ok),
    TAG(Refused),
    TAG(Error),
    TAG(Rejected),
    TAG(Redirect),
    TAG(Shutdown),
    TAG(JobInfo),
    TAG(InstanceAssignment),
    TAG(HostInfo),
    TAG(WorkerInfo),
    TAG(History),
    TAG(StdoutLog),
    TAG(StderrLog),
    TAG(QueueSummary),
    TAG(CurrentTime),
    TAG(WorkerAssignments),
    TAG(FarmInfo),
    TAG(Stats),
    TAG(SupervisorConfig),
    TAG(WorkerConfig),
    TAG(DutyInfo),
    TAG(QueueTally),
    TAG(IsAdmin),
    TAG(Submit),
    TAG(SubmitFlagged),
    TAG(RemoveJob),
    TAG(KillJob),
    TAG(InterruptJob),
    TAG(PreemptJob),
    TAG(BlockJob),
    TAG(UnblockJob),
    TAG(SuspendJob),
    TAG(ResumeJob),
    TAG(RequeueJob),
    TAG(RetryJob),
    TAG(MigrateJob),
    TAG(ShoveJob),
    TAG(RetireJob),
    TAG(ResetJob),
    TAG(ReportJob),
    TAG(ModifyJob),
    TAG(BumpJob),
    TAG(Ping),
    TAG(Discover),
    TAG(JoinDomain),
    TAG(RequestWork),
    TAG(ReportWork),
    TAG(RetryWork),
    TAG(KillWork),
    TAG(BlockWork),
    TAG(UnblockWork),
    TAG(RequeueWork),
    TAG(CompleteWork),
    TAG(RetireWork),
    TAG(SubmitCallback),
    TAG(RemoveCallback),
    TAG(Trigger),
    TAG(GetVariable),
    TAG(SetVariable),
    TAG(DeleteVariable),
    TAG(SetPermissions),
    TAG(DeleteWorker),
    TAG(JobOrder),
    TAG(HostOrder),
    TAG(SendWorkerConfig),
    TAG(Users),
    TAG(UpdateWorkerVariables),
    TAG(UpdatePassword),
    TAG(UpdateResource),
    TAG(QueueWorkers),
    TAG(Resources),
    TAG(SupervisorMode),
    TAG(AdminCommand),
    TAG(LockWorkers),
    TAG(RebootWorkers),
    TAG(ShutdownWorkers),
    TAG(CheckPassword),
    TAG(UpdateWorkerProperties),
    TAG(UpdateWorkerResources),
    TAG(SupervisorInfo),
    TAG(UndeleteWorker),
    TAG(AdminOrder),
    TAG(DeleteWorkerProperties),
    TAG(DeleteWorkerResources),
    TAG(SubmitPost),
    TAG(SubmitGraph),
    TAG(WaitFor),
    TAG(PushPost),
    TAG(PushText),
    TAG(PushSubscription),
    TAG(GetFiles),
    TAG(ListFiles),
    TAG(GetPreferences),
    TAG(SetPreference),
    TAG(DeletePreference),
};

#undef TAG

// Only these pairs share a number on purpose: the peer that receives the request, or the
// content it carries, tells them apart.
TEST(VxTags, OnlyThePairsServedByOneNumberShareIt) {
    std::map<int, std::set<std::string>> byTag;
    for (const Named& n : kAll)
        byTag[n.tag].insert(n.name);

    const std::map<int, std::set<std::string>> shared = {
        {100, {"JobInfo", "InstanceAssignment"}},
        {101, {"HostInfo", "WorkerInfo"}},
        {111, {"SupervisorConfig", "WorkerConfig"}},
        {1100, {"SubmitPost", "SubmitGraph"}},
    };
    for (const auto& [tag, names] : byTag) {
        if (names.size() == 1) continue;
        const auto expected = shared.find(tag);
        // Stops the test at an unlisted number, since expected is dereferenced next. The set is
        // sorted, so the message shows its first and last name.
        ASSERT_NE(expected, shared.end())
            << "tag " << tag << " is taken by " << *names.begin() << " and " << *names.rbegin();
        EXPECT_EQ(names, expected->second) << "tag " << tag;
    }
    // Catches a pair that was split, which the loop above skips: with WorkerInfo moved off 101,
    // that group would hold HostInfo alone. For a number no name uses, operator[] adds an empty
    // set, which differs from the expected one.
    for (const auto& [tag, names] : shared)
        EXPECT_EQ(byTag[tag], names) << "tag " << tag;
}

}  // namespace
