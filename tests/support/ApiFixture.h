#ifndef VX_TESTS_SUPPORT_APIFIXTURE_H
#define VX_TESTS_SUPPORT_APIFIXTURE_H

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "api/VxApi.h"
#include "api/VxApiTesting.h"
#include "config/VxDefaultsTesting.h"
#include "tests/support/ClientConfigFile.h"
#include "tests/support/EnvGuard.h"
#include "tests/support/LogCapture.h"
#include "tests/support/SleepRecorder.h"
#include "tests/support/SupervisorFiles.h"
#include "tests/support/TestPeer.h"

// The ground of every client-function test: a fresh client state and install directory,
// no farm variables in the environment, the supervisor cache and clock-offset files in a
// private directory with the clock fixed (a failed selection never reads the machine's
// cache), pauses recorded instead of slept, and the process log captured.
//
// serve() starts one loopback TestPeer with a script and writes the client configuration
// so that it answers everything: its port is the supervisor, sub-supervisor and worker
// port (one peer, connections answered in arrival order), no farm domain. The supervisor
// is reached through the override ("127.0.0.1"), or as the configured supervisor host so
// that redirects are followed.
class ApiFixture : public ::testing::Test {
public:
    static constexpr int64_t Now = 1700000000;
    static constexpr const char* Loopback = "127.0.0.1";

    enum class Reach { Override, Configured };

    void SetUp() override {
        ASSERT_TRUE(files.dir.ok());
        _vx_api_reset();
        _vx_default_reset_vxdir();
        for (const char* name : {"VX_SUPERVISOR", "VX_DOMAIN", "VX_DIR", "VXPATH", "VXJOBID", "VXSUBID"})
            env.unset(name);
    }
    void TearDown() override {
        peer_.reset();
        config_.reset();
        _vx_api_reset();
        _vx_default_reset_vxdir();
    }

    // A started peer serving script; the configuration and the supervisor set to reach it.
    // The peer lives lifetime seconds: long enough for a test's conversations, short
    // enough that a client waiting on a broken script ends.
    TestPeer& serve(const std::vector<PeerAction>& script, Reach reach = Reach::Override,
                    const std::string& extraConfig = std::string(), int lifetime = 20) {
        peer_.reset();
        peer_.reset(new TestPeer());
        EXPECT_TRUE(peer_->ok());
        peer_->lifetime(lifetime);
        for (const PeerAction& a : script)
            peer_->onConnection(a);
        peer_->start();
        configure(peer_->port(), reach, extraConfig);
        return *peer_;
    }
    // The configuration naming port for all three services (and 127.0.0.1 as the
    // supervisor host when configured), then extra lines; the override when asked.
    void configure(int port, Reach reach = Reach::Override, const std::string& extra = std::string()) {
        const std::string p = std::to_string(port);
        std::string text =
            "supervisor_port = " + p + "\nsupervisor_sub_port = " + p + "\nworker_port = " + p + "\n";
        if (reach == Reach::Configured) text += std::string("supervisor_host = ") + Loopback + "\n";
        text += extra;
        config_.reset();
        config_.reset(new ClientConfigFile(text));
        vxsetsupervisor(VxString(reach == Reach::Override ? Loopback : ""));
    }
    TestPeer& peer() { return *peer_; }

    SupervisorFiles files{Now};
    SleepRecorder sleeps;
    LogCapture log;
    EnvGuard env;

private:
    std::unique_ptr<ClientConfigFile> config_;
    std::unique_ptr<TestPeer> peer_;
};

#endif
