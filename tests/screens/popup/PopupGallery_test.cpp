#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "PopupFixture.hpp"
#include "ProfilePicture.hpp"
#include "TempDirectory.hpp"
#include "platform/foundation/Bundle.hpp"
#include "platform/ui/Application.hpp"
#include "platform/ui/Renderer.hpp"
#include "platform/ui/UiTestDriver.hpp"
#include "screens/ident_view/abort/AbortReasonPopupViewController.hpp"
#include "screens/popup/KavriRouterPopups.hpp"

namespace kavri {
namespace {

using platform::DeviceProfile;

/// Writes screen-renders/<profile>/<popup>.png below the working folder (the build's tests
/// folder) for a person to look at; checks only that each picture was written.
class PopupGalleryTest : public test::PopupTest {
protected:
    void SetUp() override {
        PopupTest::SetUp();
        std::ofstream(hostBundle.path() / "Info.json") << R"({"CFBundleName": "Example Bank"})";
        platform::Bundle::main() = platform::Bundle(hostBundle.path());
        KavriTextService::shared().importTexts({
            {"kavri.platform.abort.message", "Do you really want to cancel the identification?"},
            {"kavri.platform.abort.abortButton", "Yes, cancel"},
            {"kavri.platform.abort.cancelAbortButton", "No, continue"},
            {"kavri.platform.camera.permision.setting.title", "Camera access for {0}"},
            {"kavri.platform.camera.permision.setting.message",
             "Allow camera access in the settings to take the pictures of your document and your face."},
            {"kavri.platform.camera.permision.setting.button.cancel", "Not now"},
            {"kavri.platform.camera.permision.setting.button.open", "Open settings"},
            {"kavri.platform.abort.ident.header.title", "Why do you want to cancel?"},
            {"kavri.platform.abort.ident.header.subtitle", "Your answer helps us improve."},
            {"kavri.platform.abort.ident.submit.abort.button.text", "Submit and cancel"},
            {"kavri.platform.abort.ident.message.thank.you", "Thank you for your feedback."},
            {"kavri.platform.abort.ident.finish.button.text", "Finish"},
            {"kavri.platform.abort.ident.other.reason.hint", "Tell us more"},
            {"kavri.platform.abort.ident.reason.no.document", "I don\u2019t have my document with me"},
            {"kavri.platform.abort.ident.reason.not.ready.selfie", "I am not ready for a selfie"},
            {"kavri.platform.abort.ident.reason.privacy.concern", "I have privacy concerns"},
            {"kavri.platform.abort.ident.reason.not.interested", "I am not interested in the service any more"},
            {"kavri.platform.abort.ident.reason.app.frozen", "The app is not responding"},
            {"kavri.platform.abort.ident.reason.complete.later", "I will complete it later"},
            {"kavri.platform.abort.ident.reason.not.scan.properly", "The app did not scan my document properly"},
            {"kavri.platform.abort.ident.reason.other", "Other"},
        });
    }

    void TearDown() override {
        platform::Bundle::main() = savedMainBundle;
        PopupTest::TearDown();
    }

    std::shared_ptr<AbortReasonPopupViewController> reasonPopup() {
        auto popup = std::make_shared<AbortReasonPopupViewController>();
        present(popup);
        return popup;
    }
    void tapRow(const std::shared_ptr<AbortReasonPopupViewController>& popup, int row) {
        platform::UiTestDriver::tapRow(popup->tableView.lock(), {0, row});
        runUntilIdle();
    }

    test::TempDirectory hostBundle;
    platform::Bundle savedMainBundle = platform::Bundle::main();
};

TEST_F(PopupGalleryTest, WritesEveryPopupAtEveryProfile) {
    struct Entry {
        std::string name;
        std::function<void()> show;
    };
    KavriRouterPopups popups(aborts.action());
    const Entry entries[] = {
        {"popup_abort", [&] { popups.showAbortPopup(false); }},
        {"popup_camera_settings", [&] { popups.showCameraSettingPopup(); }},
        {"popup_session_timeout", [&] { popups.showSessionTimeoutPopup(); }},
        {"popup_no_connection",
         [&] {
             KavriRouterPopups fresh(aborts.action());
             fresh.showNoConnectionPopup();
             advanceSeconds(1);
         }},
        {"popup_abort_reason", [&] { reasonPopup(); }},
        {"popup_abort_reason_other",
         [&] {
             auto popup = reasonPopup();
             tapRow(popup, 7);
             advanceSeconds(0.5);
             auto row = std::dynamic_pointer_cast<AbortTableViewCell>(popup->tableView.lock()->cellForRow({0, 7}));
             if (row) platform::UiTestDriver::type(row->extraInputView.lock(), "I need to ask my bank first");
             advanceSeconds(0.5);
         }},
        {"popup_abort_reason_thank_you",
         [&] {
             auto popup = reasonPopup();
             tapRow(popup, 2);
             auto submit = popup->submitAndAbortIdentButton.lock();
             platform::UiTestDriver::tap(submit);
             runUntilIdle();
         }},
    };
    for (const auto& profile : {DeviceProfile::small(), DeviceProfile::medium(), DeviceProfile::tall()}) {
        useProfile(profile);
        for (const auto& entry : entries) {
            SCOPED_TRACE(profile.name + " " + entry.name);
            showHost();
            entry.show();
            runUntilIdle();
            ASSERT_TRUE(host->presentedViewController());
            window->layoutIfNeeded();
            // The keyboard as a plain panel, so the picture shows what it covers.
            std::shared_ptr<platform::View> keyboard;
            if (platform::Application::shared().isKeyboardShown()) {
                const double height = platform::Application::kKeyboardHeight + profile.safeAreaInsets.bottom;
                keyboard = std::make_shared<platform::View>(
                    platform::Rect{0, profile.size.height - height, profile.size.width, height});
                keyboard->setBackgroundColor(platform::Color::rgba(0.82, 0.84, 0.86));
                window->addSubview(keyboard);
            }
            test::writeGalleryPicture(*window, "screen-renders", entry.name, profile);
            if (keyboard) keyboard->removeFromSuperview();
        }
    }
}

}  // namespace
}  // namespace kavri
