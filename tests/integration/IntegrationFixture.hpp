/*
 * Base fixture for integration tests: each test gets its own reference server, whose CA is written
 * to a file named per process and per test, and the process-wide network settings are pointed at
 * that server so the code under test reaches it on loopback. SetUp brings up the manual clock,
 * then the server, then trust; TearDown stops the server, clears the connect targets and the CA
 * setting, deletes the file and only then tears the clock down. Helpers drive the main run loop
 * against real time and filter the server's transcript.
 */
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "ManualClockFixture.hpp"
#include "ReferenceServer.hpp"
#include "networking/KavriNetworkConfiguration.hpp"
#include "networking/websockets/core/Sendable.hpp"
#include "platform/dispatch/MainRunLoop.hpp"
#include "platform/network/NetworkSettings.hpp"

namespace kavri::test {

/// A reference server on an ephemeral loopback port, trusted through the extra CA-file setting
/// and reached through connect-to overrides for every host name of its environment table, with
/// the manual clock installed.
class IntegrationTest : public ManualClockTest {
protected:
public:
    // Public so that code outside the fixture, such as the host runner, can hand the same domains
    // to a child process.
    static constexpr const char* mainDomainName = "ref.kavri.test";
    static constexpr const char* secondDomainName = "ref2.kavri.test";

protected:
    static constexpr const char* mainDomain = mainDomainName;
    static constexpr const char* secondDomain = secondDomainName;

    void SetUp() override {
        ManualClockTest::SetUp();
        // The pid and the serial keep parallel test processes and successive tests in one process
        // from sharing a file, e.g. the second test in pid 4242 writes kavri-test-ca-4242-2.pem.
        caFile = (std::filesystem::temp_directory_path() /
                  ("kavri-test-ca-" + std::to_string(::getpid()) + "-" + std::to_string(++serial) + ".pem"))
                     .string();
        server = startServer({});
        trust(*server);
    }

    // The process-wide settings set by trust() are undone here, so the next test cannot reach a
    // stopped server's port.
    void TearDown() override {
        if (server) server->stop();
        platform::NetworkSettings::shared().clearConnectTargets();
        platform::NetworkSettings::shared().setExtraCaFile("");
        std::filesystem::remove(caFile);
        ManualClockTest::TearDown();
    }

    // The domains are always overwritten with the fixture's; with writeCa false the caller's own
    // caPemPath is kept.
    std::unique_ptr<reference::ReferenceServer> startServer(reference::ReferenceServer::Options options,
                                                            bool writeCa = true) {
        options.mainDomain = mainDomain;
        options.secondDomain = secondDomain;
        if (writeCa) options.caPemPath = caFile;
        auto started = std::make_unique<reference::ReferenceServer>(std::move(options));
        started->start();
        return started;
    }

    void trust(const reference::ReferenceServer& target) {
        // Always the fixture's caFile, so `target` must have been started with its CA written
        // there.
        platform::NetworkSettings::shared().setExtraCaFile(caFile);
        for (const auto& host : target.hostNames()) {
            platform::NetworkSettings::shared().setConnectTarget(host, {"127.0.0.1", target.port()});
        }
    }

    KavriNetworkConfiguration table{mainDomain, secondDomain};
    // The endpoint the table maps the dev token to, built from the two domains above.
    std::shared_ptr<KavriEndpoint> devEndpoint() const { return table.endpointForToken("DEV-ABCDE"); }

    /// Runs the main queue until `predicate` holds; false after `timeout` of real time.
    static bool pumpUntil(const std::function<bool()>& predicate,
                          std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
        auto deadline = std::chrono::steady_clock::now() + timeout;
        while (true) {
            // The queue runs once before the first check, and the predicate is checked before the
            // deadline, so a predicate that becomes true on the last pass still returns true.
            platform::MainRunLoop::shared().runOnce();
            if (predicate()) return true;
            // The deadline is in real time, not the manual clock's, and the loop sleeps 1 ms
            // between passes.
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    /// Entries of the transcript of one kind.
    std::vector<nlohmann::json> entries(const std::string& kind) const {
        std::vector<nlohmann::json> found;
        for (const auto& entry : server->transcript()) {
            // Entries without a "kind" field count as kind "".
            if (entry.value("kind", "") == kind) found.push_back(entry);
        }
        return found;
    }

    std::unique_ptr<reference::ReferenceServer> server;
    std::string caFile;
    // Shared by every fixture in the process and raised once per SetUp.
    static inline int serial = 0;
};

}  // namespace kavri::test
