/*
 * Pins the numeric codes and XML names that the core header defines to values written out by hand,
 * so that an accidental change to one of the listed constants fails a test. Each test walks a
 * local table that pairs the constant under test with its expected value. Record classes are
 * checked for code and XML name, other classes for the code alone, and connection kinds also
 * through the lookup from number to name. The checks are non-fatal, so one run reports each row
 * that differs.
 */
#include "core/VxTypeCodes.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Rows are filled by position, and code and expected are both int: swapping them still compiles
// and passes, but a failure would then report the two values the wrong way round.
struct Row {
    const char* cls;
    int code;         // from the table
    int expected;     // checked by hand
    const char* xml;  // from the table
    const char* expectedXml;
};

// Ordinary rows and every row that breaks the naming or numbering pattern.
const Row kRows[] = {
    {"VxJob", vxtype::VxJob, 1, vxxml::VxJob, "job"},
    {"VxJobList", vxtype::VxJobList, 5, vxxml::VxJobList, "job_list"},
    {"VxStatusTally", vxtype::VxStatusTally, 32, vxxml::VxStatusTally, "status_tally"},
    {"VxConfigHash", vxtype::VxConfigHash, 51, vxxml::VxConfigHash, "config_list"},
    {"VxConfigList", vxtype::VxConfigList, 51, vxxml::VxConfigList, "config_list"},
    {"VxOldError", vxtype::VxOldError, 52, vxxml::VxOldError, "error"},
    {"VxError", vxtype::VxError, 175, vxxml::VxError, "err"},
    {"VxHostname", vxtype::VxHostname, 63, vxxml::VxHostname, "host_name"},
    {"VxHostnameList", vxtype::VxHostnameList, 64, vxxml::VxHostnameList, "host_name_list"},
    {"VxPack", vxtype::VxPack, 71, vxxml::VxPack, "pack"},
    {"VxJobLabelHash", vxtype::VxJobLabelHash, 116, vxxml::VxJobLabelHash, "116"},
    {"VxOperation", vxtype::VxOperation, 132, vxxml::VxOperation, "operation_id_list"},
    {"VxPathMap", vxtype::VxPathMap, 154, vxxml::VxPathMap, "pathmap"},
    {"VxMacAddress", vxtype::VxMacAddress, 155, vxxml::VxMacAddress, "macaddress"},
    {"VxMacAddressList", vxtype::VxMacAddressList, 177, vxxml::VxMacAddressList, "macaddress_list"},
    {"VxIntHash", vxtype::VxIntHash, 176, vxxml::VxIntHash, "int_hash"},
    {"VxValue", vxtype::VxValue, 200, vxxml::VxValue, "value"},
    {"VxWeekCalendar", vxtype::VxWeekCalendar, 200, vxxml::VxWeekCalendar, "value"},
    {"VxLoadMonitor", vxtype::VxLoadMonitor, 200, vxxml::VxLoadMonitor, "value"},
    {"VxWatchDog", vxtype::VxWatchDog, 200, vxxml::VxWatchDog, "value"},
    {"VxScreenSaver", vxtype::VxScreenSaver, 200, vxxml::VxScreenSaver, "value"},
    {"VxPreference", vxtype::VxPreference, 204, vxxml::VxPreference, "preference"},
    {"VxMediator", vxtype::VxMediator, 200000, vxxml::VxMediator, "mediator"},
};

// Rows are compared one by one and uniqueness is not required: VxConfigHash and VxConfigList share
// 51 and "config_list", and five classes share 200 and "value".
TEST(VxTypeCodesTest, SampleRowsMatchTheTable) {
    for (const Row& r : kRows) {
        // The loop's checks sit on the same source lines for each row, so the trace is what tells
        // which class failed.
        SCOPED_TRACE(r.cls);
        EXPECT_EQ(r.expected, r.code);
        // Compares the characters; EXPECT_EQ on two char pointers would compare addresses.
        EXPECT_STREQ(r.expectedXml, r.xml);
    }
}

// Classes that are not records carry a code only; their name is absent from vxxml.
TEST(VxTypeCodesTest, CodesOfClassesWithoutXmlName) {
    // Codes may repeat here too: VxServer and VxDaemon are both 85.
    const struct {
        const char* cls;
        int code;
        int expected;
    } rows[] = {
        {"VxString", vxtype::VxString, 72},    {"VxScalar", vxtype::VxScalar, 73},
        {"VxServer", vxtype::VxServer, 85},    {"VxDaemon", vxtype::VxDaemon, 85},
        {"VxRange", vxtype::VxRange, 89},      {"VxPackObj", vxtype::VxPackObj, 156},
        {"VxPackage", vxtype::VxPackage, 167},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.cls);
        EXPECT_EQ(r.expected, r.code);
    }
}

TEST(VxTypeCodesTest, ConnectionKinds) {
    const struct {
        int kind;
        int expected;
        const char* name;
    } rows[] = {
        {vxtype::VxConnectionTcp, 1, "tcp"},
        {vxtype::VxConnectionUdp, 2, "udp"},
        {vxtype::VxConnectionRawTcp, 4, "raw_tcp"},
        {vxtype::VxConnectionSslTcp, 5, "ssl_tcp"},
        {vxtype::VxConnectionSslRawTcp, 7, "ssl_raw_tcp"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(r.expected, r.kind);
        // A null name fails this check without crashing, since EXPECT_STREQ accepts null pointers.
        EXPECT_STREQ(r.name, vxtype::connectionKindName(r.kind));
    }
    // Covers the gaps in the numbering (3 and 6), both neighbours of the range 1 to 7, and a
    // negative number; a caller has to expect null for these.
    for (int notKind : {0, 3, 6, 8, -1})
        EXPECT_EQ(nullptr, vxtype::connectionKindName(notKind)) << notKind;
}

}  // namespace
