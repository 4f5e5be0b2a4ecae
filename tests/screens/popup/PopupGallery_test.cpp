/*
 * Renders each of seven popup states at the small, medium and tall profiles into PNGs, then checks
 * each picture. SetUp makes a temporary bundle the main bundle so the camera title names "Example
 * Bank", and imports every text the popups show. TearDown puts back the bundle saved when the
 * fixture was built. For each profile and entry, the loop shows a fresh host and opens the popup,
 * then draws a keyboard panel if a keyboard is up. It writes the picture, then checks the texts,
 * the filled buttons, the pixel beside the popup and what stays above the keyboard.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "PictureProbes.hpp"
#include "PopupFixture.hpp"
#include "ProfilePicture.hpp"
#include "TempDirectory.hpp"
#include "platform/foundation/Bundle.hpp"
#include "platform/ui/Application.hpp"
#include "platform/ui/Renderer.hpp"
#include "platform/ui/UiTestDriver.hpp"
#include "screens/components/KavriPrimaryButton.hpp"
#include "screens/ident_view/abort/AbortReasonPopupViewController.hpp"
#include "screens/popup/KavriRouterPopups.hpp"
#include "theme/KavriStyle.hpp"

namespace kavri {
namespace {

using platform::DeviceProfile;

/// Writes screen-renders/<profile>/<popup>.png below the working folder (the build's tests
/// folder) for a person to look at, and checks in each picture what that person looks for: the
/// texts, the filled buttons in their colours, the screen below dimmed or covered, and what is
/// typed above the keyboard.
class PopupGalleryTest : public test::PopupTest {
protected:
    void SetUp() override {
        PopupTest::SetUp();
        // CFBundleName is the name the camera popup title picks up for {0}.
        std::ofstream(hostBundle.path() / "Info.json") << R"({"CFBundleName": "Example Bank"})";
        // `savedMainBundle` was captured when the fixture was constructed, before this swap, so
        // TearDown can restore the real bundle.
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
        // Taps a row of section 0, then lets the selection's effects finish.
        platform::UiTestDriver::tapRow(popup->tableView.lock(), {0, row});
        runUntilIdle();
    }

    /// Every filled button a person sees lies in the safe area, in the colour of its state.
    void expectFilledButtonsSeen(const std::shared_ptr<platform::Image>& picture, const DeviceProfile& profile) {
        // Only primary buttons that are visible are checked. Each is expected in the primary
        // colour when enabled and the disabled colour otherwise.
        const auto buttons = platform::UiTestDriver::findAll(*window, [](const platform::View& view) {
            return dynamic_cast<const KavriPrimaryButton*>(&view) && platform::UiTestDriver::isVisible(view);
        });
        for (const auto& button : buttons) {
            const auto role = static_cast<const KavriPrimaryButton&>(*button).isEnabled()
                                  ? KavriStyle::Color::Primary_Button
                                  : KavriStyle::Color::Button_Disabled;
            test::expectButtonSeen(*window, *picture, *button, KavriStyle::color(role), profile);
        }
    }

    test::TempDirectory hostBundle;
    platform::Bundle savedMainBundle = platform::Bundle::main();
};

TEST_F(PopupGalleryTest, WritesEveryPopupAtEveryProfile) {
    // How the popup stands over the host's screen: on a card over the dimmed screen, or on a
    // page of its own that covers it.
    enum class Over { dimmedScreen, page };
    struct Entry {
        std::string name;
        std::function<void()> show;
        std::vector<std::string> texts;
        Over over;
    };
    // One router serves most entries.
    KavriRouterPopups popups(aborts.action());
    const std::string typed = "I need to ask my bank first";
    const Entry entries[] = {
        {"popup_abort",
         [&] { popups.showAbortPopup(false); },
         {"Do you really want to cancel the identification?", "Yes, cancel", "No, continue"},
         Over::dimmedScreen},
        {"popup_camera_settings",
         [&] { popups.showCameraSettingPopup(); },
         {"Camera access for Example Bank",
          "Allow camera access in the settings to take the pictures of your document and your face.", "Not now",
          "Open settings"},
         Over::dimmedScreen},
        {"popup_session_timeout",
         [&] { popups.showSessionTimeoutPopup(); },
         {"Your session timeout!\nClick OK to start again.", "OK"},
         Over::dimmedScreen},
        {"popup_no_connection",
         [&] {
             // The no-connection popup is shown from a router made just for it. One second then
             // passes before the picture, and the popup must still be presented afterwards even
             // though this router has gone.
             KavriRouterPopups fresh(aborts.action());
             fresh.showNoConnectionPopup();
             advanceSeconds(1);
         },
         {"No internet connection. Please check your connection and try again.", "OK"},
         Over::dimmedScreen},
        {"popup_abort_reason",
         [&] { reasonPopup(); },
         {"Why do you want to cancel?", "Your answer helps us improve.", "I don\u2019t have my document with me",
          "Submit and cancel"},
         Over::page},
        {"popup_abort_reason_other",
         [&] {
             auto popup = reasonPopup();
             // Row 7 is expected to be "Other", whose row gets an input field. Half a second lets
             // its field appear before typing.
             tapRow(popup, 7);
             advanceSeconds(0.5);
             auto row = std::dynamic_pointer_cast<AbortTableViewCell>(popup->tableView.lock()->cellForRow({0, 7}));
             // If the cell is not an AbortTableViewCell, nothing is typed, and the text check for
             // `typed` fails later. Typing brings up the keyboard that the loop draws.
             if (row) platform::UiTestDriver::type(row->extraInputView.lock(), typed);
             advanceSeconds(0.5);
         },
         {"Other", typed, "Submit and cancel"},
         Over::page},
        {"popup_abort_reason_thank_you",
         [&] {
             auto popup = reasonPopup();
             // Picks a reason so that submit can go on to the thank-you page.
             tapRow(popup, 2);
             auto submit = popup->submitAndAbortIdentButton.lock();
             platform::UiTestDriver::tap(submit);
             runUntilIdle();
         },
         {"Thank you for your feedback.", "Finish"},
         Over::page},
    };
    // The host's background colour is the reference for telling dimmed from covered.
    const auto hostColour = host->view()->backgroundColor().value();
    for (const auto& profile : {DeviceProfile::small(), DeviceProfile::medium(), DeviceProfile::tall()}) {
        useProfile(profile);
        for (const auto& entry : entries) {
            SCOPED_TRACE(profile.name + " " + entry.name);
            // Each entry starts on a freshly shown host with nothing presented.
            showHost();
            entry.show();
            runUntilIdle();
            ASSERT_TRUE(host->presentedViewController());
            window->layoutIfNeeded();
            // The keyboard as a plain panel, so the picture shows what it covers.
            std::shared_ptr<platform::View> keyboard;
            if (platform::Application::shared().isKeyboardShown()) {
                // The panel is the keyboard height plus the bottom safe inset, set at the foot of
                // the screen.
                const double height = platform::Application::kKeyboardHeight + profile.safeAreaInsets.bottom;
                keyboard = std::make_shared<platform::View>(
                    platform::Rect{0, profile.size.height - height, profile.size.width, height});
                keyboard->setBackgroundColor(platform::Color::rgba(0.82, 0.84, 0.86));
                window->addSubview(keyboard);
            }
            // The picture is written before any checks, so a failing state is still saved to look
            // at.
            test::writeGalleryPicture(*window, "screen-renders", entry.name, profile);
            const auto picture = test::pictureOf(*window);

            for (const auto& text : entry.texts) test::expectTextSeen(*window, text, profile);
            expectFilledButtonsSeen(picture, profile);
            // Beside the popup, at the top of the safe area: the host's screen darker, or the
            // popup's own page.
            const auto beside = picture->pixel(4, int(profile.safeAreaInsets.top) + 4);
            if (entry.over == Over::dimmedScreen) {
                // A dimmed host is more than 0.1 darker in red and blue, but some blue still shows
                // through.
                EXPECT_LT(beside.red, hostColour.red - 0.1);
                EXPECT_LT(beside.blue, hostColour.blue - 0.1);
                EXPECT_GT(beside.blue, 0.1) << "the screen below still shows";
            } else {
                // A page of its own is more than 0.2 redder than the host.
                EXPECT_GT(beside.red, hostColour.red + 0.2) << "a page of its own covers the screen below";
            }
            if (keyboard) {
                // What is typed, and the button that sends it, stay above the keyboard.
                const double keyboardTop = keyboard->frame().minY();
                for (const auto& text : {typed, std::string("Submit and cancel")}) {
                    const auto view = platform::UiTestDriver::findByText(*window, text);
                    ASSERT_TRUE(view) << text;
                    // The bottom of each view must sit no lower than the top of the keyboard
                    // panel.
                    EXPECT_LE(test::frameOn(*window, *view).maxY(), keyboardTop) << text;
                }
                // The panel is removed so the next entry's window starts without it.
                keyboard->removeFromSuperview();
            }
        }
    }
}

}  // namespace
}  // namespace kavri
