/*
 * Checks how three popups look (abort, camera setting and session timeout) when presented over a
 * plain host screen on each of three device profiles. Each test builds a fresh popup per profile
 * and hands it to presentAt, which shows the host, presents the popup, lays out the window and
 * draws it into a LookPicture. The helpers then compare label and button fonts and colours against
 * the theme's roles and sample drawn pixels. SetUp installs the distinct theme after the base
 * fixture is ready, and TearDown removes it before the base fixture goes, so each test starts from
 * the plain theme.
 */
#include <gtest/gtest.h>

#include "LookProbe.hpp"
#include "PopupFixture.hpp"
#include "screens/popup/AbortPopupBuilder.hpp"
#include "screens/popup/CameraSettingPopupBuilder.hpp"
#include "screens/popup/SessionTimeoutViewController.hpp"

namespace kavri {
namespace {

using platform::DeviceProfile;
using Role = KavriStyle::Color;

/// The three popups presented over a plain host screen of each profile, in a theme whose roles
/// all differ, probed for the fonts and colours their controllers give them and for the dimmed
/// screen behind them.
class PopupLooksTest : public test::PopupTest {
protected:
    void SetUp() override {
        PopupTest::SetUp();
        // Every role gets its own colour, so a label drawn in the wrong role fails the colour
        // comparison instead of passing by coincidence.
        test::useDistinctLooks();
        // Gives the abort and camera texts fixed strings, so the titles and buttons have text to
        // draw and sample.
        KavriTextService::shared().importTexts({
            {"kavri.platform.abort.message", "Do you really want to cancel?"},
            {"kavri.platform.abort.abortButton", "Yes, cancel"},
            {"kavri.platform.abort.cancelAbortButton", "No, continue"},
            {"kavri.platform.camera.permision.setting.title", "Camera access"},
            {"kavri.platform.camera.permision.setting.message", "Allow camera access in the settings."},
            {"kavri.platform.camera.permision.setting.button.cancel", "Not now"},
            {"kavri.platform.camera.permision.setting.button.open", "Open settings"},
        });
    }
    void TearDown() override {
        // Undone before the base TearDown, mirroring the order in SetUp.
        test::undoDistinctLooks();
        PopupTest::TearDown();
    }

    /// Presents `popup` on a fresh host screen of `profile` and draws the window.
    std::unique_ptr<test::LookPicture> presentAt(const DeviceProfile& profile,
                                                 const std::shared_ptr<platform::ViewController>& popup) {
        useProfile(profile);
        showHost();
        present(popup);
        // Lays the window out before drawing, so the picture and the views' frames match the
        // positions that are sampled.
        window->layoutIfNeeded();
        // A snapshot of the whole window at this moment, owned by the caller; later changes to the
        // views do not show in it.
        return std::make_unique<test::LookPicture>(*window);
    }
    /// The host screen shows through the popup's overlay view, dimmed by the Background colour
    /// at half alpha.
    void expectDimmedHost(const test::LookPicture& picture, const std::shared_ptr<platform::View>& overlayView) {
        ASSERT_TRUE(overlayView);
        // The expected dim is the Background role at alpha 0.5, and it is checked twice: on the
        // overlay's property here and on the drawn pixel below.
        const auto dim = KavriStyle::color(Role::Background).withAlphaComponent(0.5);
        EXPECT_TRUE(test::sameColour(overlayView->backgroundColor(), dim));
        // The point (5, 5) lies near the window's top-left corner, where only the overlay over the
        // host is expected, not the popup's card.
        const auto drawn = picture.at(*window, {5, 5});
        // The pixel must equal the dim blended over the host's own background, which shows that
        // the overlay is half transparent and not opaque.
        const auto expected = test::blended(dim, host->view()->backgroundColor().value());
        EXPECT_TRUE(test::sameColour(drawn, expected))
            << "drawn " << test::describe(drawn) << ", expected " << test::describe(expected);
    }
    /// The left button's title in Secondary_Button_Text, the right one's in Primary_Button_Text,
    /// both Regular 14.
    static void expectButtonTitles(const test::LookPicture& picture, const TwoButtonPopupViewController& popup) {
        // Both buttons share one font; only their colours tell left from right.
        const auto font = FontFaces::toFont(FontFace::Regular, 14);
        test::expectAttributedTitle(picture, *popup.buttonLeft.lock(), KavriStyle::color(Role::Secondary_Button_Text),
                                    font, "left button");
        test::expectAttributedTitle(picture, *popup.buttonRight.lock(), KavriStyle::color(Role::Primary_Button_Text),
                                    font, "right button");
    }

    // Each test loops over these profiles, and SCOPED_TRACE names the profile in any failure
    // message.
    const std::vector<DeviceProfile> profiles = {DeviceProfile::small(), DeviceProfile::medium(),
                                                 DeviceProfile::tall()};
};

TEST_F(PopupLooksTest, AbortPopupHasItsTitleAndButtonLooksOverTheDimmedScreen) {
    for (const auto& profile : profiles) {
        SCOPED_TRACE(profile.name);
        // A new builder and popup on each pass, because presentAt shows a fresh host for every
        // profile.
        auto builder = std::make_shared<AbortPopupBuilder>(aborts.action());
        auto popup = builder->buildNormaAbortPopup();
        auto picture = presentAt(profile, popup);
        // The abort title uses the Regular face at 20.01.
        test::expectText(*picture, *popup->titleLabel.lock(), KavriStyle::color(Role::Primary_Header),
                         FontFaces::toFont(FontFace::Regular, 20.01), "title");
        expectButtonTitles(*picture, *popup);
        expectDimmedHost(*picture, popup->overlayView.lock());
    }
}

TEST_F(PopupLooksTest, CameraPopupHasItsHeaderMessageAndButtonLooksOverTheDimmedScreen) {
    for (const auto& profile : profiles) {
        SCOPED_TRACE(profile.name);
        auto popup = CameraSettingPopupBuilder().build();
        auto picture = presentAt(profile, popup);
        // Unlike the abort title, the camera popup's title uses the Bold face.
        test::expectText(*picture, *popup->titleLabel.lock(), KavriStyle::color(Role::Primary_Header),
                         FontFaces::toFont(FontFace::Bold, 20.01), "title");
        test::expectText(*picture, *popup->messageLabel.lock(), KavriStyle::color(Role::Text),
                         FontFaces::toFont(FontFace::Regular, 14), "message");
        expectButtonTitles(*picture, *popup);
        expectDimmedHost(*picture, popup->overlayView.lock());
    }
}

TEST_F(PopupLooksTest, SessionTimeoutPopupHasItsBorderAndTitleLooksOverTheDimmedScreen) {
    for (const auto& profile : profiles) {
        SCOPED_TRACE(profile.name);
        // Built directly rather than through a builder, with the same abort action the fixture
        // provides.
        auto popup = std::make_shared<SessionTimeoutViewController>(aborts.action());
        auto picture = presentAt(profile, popup);
        test::expectText(*picture, *popup->titleLabel.lock(), KavriStyle::color(Role::Primary_Header),
                         FontFaces::toFont(FontFace::Regular, profile.size.height < 569 ? 20.01 : 22), "title");
        // A one-point border of gray 97/255 round a card with corners of radius 10.
        auto card = popup->containerView.lock();
        ASSERT_TRUE(card);
        const auto border = platform::Color::white(97.0 / 255);
        EXPECT_EQ(card->layer()->borderWidth, 1);
        EXPECT_TRUE(test::sameColour(card->layer()->borderColor, border));
        EXPECT_EQ(card->layer()->cornerRadius, 10);
        // The sample is taken at the card's horizontal middle, half a point down, which lies
        // inside the one-point top border.
        const auto edge = picture->at(*card, {card->bounds().midX(), 0.5});
        EXPECT_TRUE(test::sameColour(edge, border)) << test::describe(edge);
        // The rounded corner is checked against the same border colour and radius as the layer
        // values above.
        test::expectRoundedCorner(*picture, *card, 10, border, "card");
        expectDimmedHost(*picture, popup->overlayView.lock());
    }
}

}  // namespace
}  // namespace kavri
