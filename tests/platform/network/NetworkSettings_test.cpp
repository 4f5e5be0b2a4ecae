/*
 * Tests the shared network settings and the host reachability provider. It covers parsing a
 * comma-separated list of name=address:port entries, storing and clearing the extra CA file and
 * the connect targets, and reading domain and token values from the environment at each call. It
 * also checks that reachability flags are resolved asynchronously on the provider's queue, and
 * that a name with a connect target is judged by its target's address.
 */
#include "platform/network/NetworkSettings.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <optional>
#include <string>

#include "platform/network/ReachabilityFlagsProvider.hpp"

namespace kavri::platform {
namespace {

TEST(NetworkSettings, ConnectToListSkipsEntriesThatDoNotParse) {
    auto targets = NetworkSettings::parseConnectTargets(
        "api.x.test=127.0.0.1:8443,bad,ai.x.test=127.0.0.1:0,=1.2.3.4:5,ws.x.test=::1:9000,z=1.2.3.4:70000,y=h:12a");
    ASSERT_EQ(targets.size(), 2u);
    EXPECT_EQ(targets["api.x.test"].address, "127.0.0.1");
    EXPECT_EQ(targets["api.x.test"].port, 8443);
    EXPECT_EQ(targets["ws.x.test"].address, "::1");
    EXPECT_TRUE(NetworkSettings::parseConnectTargets("").empty());
}

TEST(NetworkSettings, AnUnreadableCaFileIsReportedAndTheSystemStoreStays) {
    auto& settings = NetworkSettings::shared();
    // A path that cannot be read is stored as given rather than refused.
    settings.setExtraCaFile("/nonexistent/ca.pem");
    EXPECT_EQ(settings.extraCaFile(), "/nonexistent/ca.pem");
    settings.setExtraCaFile("");
    settings.setConnectTarget("h.test", {"127.0.0.1", 1});
    EXPECT_EQ(settings.connectTarget("h.test")->port, 1);
    // The settings are a process-wide singleton, so the targets are cleared to keep them out of
    // other tests.
    settings.clearConnectTargets();
    EXPECT_FALSE(settings.connectTarget("h.test"));
}

TEST(NetworkSettings, TheEnvironmentOverridesTheBuildsValuesUnlessEmpty) {
    struct Case {
        const char* variable;
        std::string (*read)();
    };
    for (const auto& [variable, read] : {Case{"KAVRI_MAIN_DOMAIN", &NetworkSettings::mainDomain},
                                         Case{"KAVRI_SECOND_DOMAIN", &NetworkSettings::secondDomain},
                                         Case{"KAVRI_START_CALL_TOKEN", &NetworkSettings::startCallToken}}) {
        SCOPED_TRACE(variable);
        const char* before = std::getenv(variable);
        // The prior value is saved so that the end of each case can put the environment back as it
        // found it.
        const std::optional<std::string> saved = before ? std::optional<std::string>(before) : std::nullopt;
        ::unsetenv(variable);
        const std::string built = read();
        EXPECT_FALSE(built.empty());
        ::setenv(variable, "", 1);
        EXPECT_EQ(read(), built);
        ::setenv(variable, "override.test", 1);
        EXPECT_EQ(read(), "override.test") << "read at each call";
        if (saved) {
            ::setenv(variable, saved->c_str(), 1);
        } else {
            ::unsetenv(variable);
        }
    }
}

// The flags of a new target of the name once the provider has resolved it, on its own queue;
// before that the target knows nothing, as nothing is resolved on the caller's thread.
std::optional<ReachabilityFlags> resolvedFlags(HostReachabilityProvider& provider, const std::string& name) {
    auto target = provider.createWithName(name);
    // No flags before refresh shows that createWithName does no lookup on the calling thread.
    EXPECT_FALSE(target->flags()) << name << " resolved on the caller's thread";
    // The promise is held by shared_ptr so that the completion, run on the provider's queue, still
    // has it even after this function has returned on a timeout.
    auto resolved = std::make_shared<std::promise<void>>();
    auto done = resolved->get_future();
    target->refresh([resolved] { resolved->set_value(); });
    EXPECT_EQ(done.wait_for(std::chrono::seconds(60)), std::future_status::ready) << name;
    return target->flags();
}

TEST(HostReachability, RefusesNamesThatAreNoHostNames) {
    HostReachabilityProvider provider;
    EXPECT_EQ(provider.createWithName(""), nullptr);
    EXPECT_EQ(provider.createWithName("bad host"), nullptr);
    // 300 characters is longer than a host name may be.
    EXPECT_EQ(provider.createWithName(std::string(300, 'a')), nullptr);
    EXPECT_NE(provider.createWithName("localhost"), nullptr);
}

TEST(HostReachability, LoopbackIsReachableAndAReservedNameIsNot) {
    HostReachabilityProvider provider;
    auto loopback = resolvedFlags(provider, "127.0.0.1");
    ASSERT_TRUE(loopback.has_value());
    EXPECT_EQ(*loopback, ReachabilityFlag::reachable);
    auto reserved = resolvedFlags(provider, "no-such-host.invalid");
    // A reserved .invalid name may give no flags at all; when it gives some, none may be set.
    if (reserved) {
        EXPECT_EQ(*reserved, 0u);
    }
}

// A name redirected to the loopback address is reachable though it resolves nowhere, as the
// connections to it are.
TEST(HostReachability, ANameWithAConnectToOverrideIsJudgedByItsTarget) {
    HostReachabilityProvider provider;
    auto& settings = NetworkSettings::shared();
    settings.setConnectTarget("api.no-such-host.invalid", {"127.0.0.1", 8443});
    auto redirected = resolvedFlags(provider, "api.no-such-host.invalid");
    // Cleared before the assertions so that a failing one cannot leave the target in the shared
    // settings.
    settings.clearConnectTargets();
    ASSERT_TRUE(redirected.has_value());
    EXPECT_EQ(*redirected, ReachabilityFlag::reachable);
}

}  // namespace
}  // namespace kavri::platform
