#pragma once

#include "ManualClockFixture.hpp"
#include "platform/ui/Screen.hpp"
#include "theme/KavriAnimationAssets.hpp"
#include "theme/KavriStyle.hpp"
#include "theme/KavriTextService.hpp"

namespace kavri::test {

/// Manual clock, built-in theme, texts and animations, and a screen profile the test chooses;
/// the default profile comes back afterwards.
class ViewsTest : public ManualClockTest {
protected:
    void SetUp() override {
        ManualClockTest::SetUp();
        KavriStyle::reset();
        KavriTextService::shared().reset();
        KavriAnimationAssets::reset();
    }
    void TearDown() override {
        platform::Screen::main().setProfile(platform::DeviceProfile::tall());
        KavriAnimationAssets::reset();
        KavriTextService::shared().reset();
        ManualClockTest::TearDown();
    }
    static void useProfile(const platform::DeviceProfile& profile) { platform::Screen::main().setProfile(profile); }
};

}  // namespace kavri::test
