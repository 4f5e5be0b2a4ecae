/*
 * Tests desktopLinkOpener once it is installed as the Application's URL opener. Each URL goes
 * through Application::open as a screen would send it. The fixture's browse callback records what
 * reached the browser, and its say callback records each terminal line. Each case checks the
 * completion's answer, what was browsed and the single line said.
 */
#include "platform/desktop/DesktopLinks.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "ManualClockFixture.hpp"
#include "platform/ui/Application.hpp"

namespace kavri::platform {
namespace {

/// The desktop's opener installed in the application, with a browser double that keeps the
/// addresses it is given (and starts nothing) and the lines told for the terminal.
class DesktopLinksTest : public test::ManualClockTest {
protected:
    void SetUp() override {
        ManualClockTest::SetUp();
        // The shared application outlives a single test, so it is reset both before and after to
        // drop the installed opener and the URLs it recorded.
        Application::shared().reset();
    }
    void TearDown() override {
        Application::shared().reset();
        ManualClockTest::TearDown();
    }
    void install(bool withWindow) {
        Browse browse;
        // Without a window, browse stays empty, and the opener then only says which address it
        // would have opened.
        if (withWindow) {
            browse = [this](const std::string& url) -> std::optional<std::string> {
                browsed.push_back(url);
                return browserFails ? std::optional<std::string>("no browser") : std::nullopt;
            };
        }
        Application::shared().setUrlOpener(
            desktopLinkOpener(std::move(browse), [this](const std::string& line) { said.push_back(line); }));
    }
    /// Opens `url` through the application as a screen does; the completion's answer.
    std::optional<bool> open(const std::string& url) {
        std::optional<bool> answer;
        Application::shared().open(url, [&answer](bool success) { answer = success; });
        // The answer is read after the manual clock moves one millisecond, so a completion
        // scheduled on that clock has run. If none ran, nullopt comes back and equals neither true
        // nor false.
        advance(milliseconds(1));
        return answer;
    }

    std::vector<std::string> browsed;
    std::vector<std::string> said;
    bool browserFails = false;
};

TEST_F(DesktopLinksTest, OnlyWebAddressesReachTheBrowserAndTheTerminalSaysWhatBecameOfEach) {
    install(true);
    struct Case {
        std::string url;
        bool browsed;
        std::string line;
    };
    // The cases show the scheme match ignores case (HTTPS). Other schemes are refused with their
    // name, app-settings: has its own reason, and text without a scheme is "not an address".
    for (const Case& c : {
             Case{"https://bank.test/privacy", true, "link given to the browser: https://bank.test/privacy"},
             Case{"http://bank.test/terms", true, "link given to the browser: http://bank.test/terms"},
             Case{"HTTPS://bank.test/Terms", true, "link given to the browser: HTTPS://bank.test/Terms"},
             Case{"file:///etc/passwd", false,
                  "link refused: file:///etc/passwd (only web addresses (http, https) open, not file:)"},
             Case{"javascript:alert(1)", false,
                  "link refused: javascript:alert(1) (only web addresses (http, https) open, not javascript:)"},
             Case{"app-settings:", false, "link refused: app-settings: (the desktop has no app settings)"},
             Case{"bankapp://identified", false,
                  "link refused: bankapp://identified (only web addresses (http, https) open, not bankapp:)"},
             Case{"privacy policy", false, "link refused: privacy policy (not an address)"},
         }) {
        SCOPED_TRACE(c.url);
        // Both lists are cleared for each case, so every case expects exactly one line and at most
        // one browsed address.
        browsed.clear();
        said.clear();
        EXPECT_EQ(open(c.url), c.browsed);
        EXPECT_EQ(browsed, c.browsed ? std::vector<std::string>{c.url} : std::vector<std::string>{});
        EXPECT_EQ(said, std::vector<std::string>{c.line});
    }

    // A browser that does not come up: the terminal says so, and the answer is no.
    browserFails = true;
    // browsed is not cleared, but the URL still reaches the browse callback. Only its error turns
    // the answer into false.
    said.clear();
    EXPECT_EQ(open("https://bank.test/privacy"), false);
    EXPECT_EQ(said, std::vector<std::string>{"link not opened: https://bank.test/privacy (no browser)"});
}

TEST_F(DesktopLinksTest, WithoutAWindowTheTerminalSaysWhichAddressWouldHaveOpened) {
    install(false);
    EXPECT_EQ(open("https://bank.test/done"), false);
    EXPECT_EQ(open("app-settings:"), false);
    EXPECT_EQ(said, (std::vector<std::string>{"link not opened, no window: would have opened https://bank.test/done",
                                              "link refused: app-settings: (the desktop has no app settings)"}));
    // Requests are recorded even when refused or not opened, in the order they were made.
    EXPECT_EQ(Application::shared().openedURLs(), (std::vector<std::string>{"https://bank.test/done", "app-settings:"}))
        << "the application still records each request";
}

}  // namespace
}  // namespace kavri::platform
