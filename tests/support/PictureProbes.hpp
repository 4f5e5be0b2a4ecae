#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Color.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/Label.hpp"
#include "platform/ui/Renderer.hpp"
#include "platform/ui/Screen.hpp"
#include "platform/ui/UiTestDriver.hpp"
#include "platform/ui/View.hpp"

namespace kavri::test {

// What a person looks for in a screen's picture, for the tests that write the pictures: a control
// or a text seen whole inside the safe area, and the colour at a place of the picture. `screen` is
// the view the picture is drawn from, lying at the screen's origin (a window, or an overlay's root
// view that fills it).

/// `view` lies inside the safe area of `screen`, a screen of `profile`.
inline void expectInSafeArea(const platform::View& screen, const platform::View& view,
                             const platform::DeviceProfile& profile) {
    const auto frame = view.convertRect(view.bounds(), &screen);
    EXPECT_GE(frame.minX(), 0);
    EXPECT_LE(frame.maxX(), profile.size.width);
    EXPECT_GE(frame.minY(), profile.safeAreaInsets.top);
    EXPECT_LE(frame.maxY(), profile.size.height - profile.safeAreaInsets.bottom);
}

/// A person sees `view`: it and every view above it are shown and not transparent, it has an
/// area, and it lies inside the safe area.
inline void expectSeenInSafeArea(const platform::View& screen, const platform::View& view,
                                 const platform::DeviceProfile& profile) {
    EXPECT_TRUE(platform::UiTestDriver::isVisible(view)) << "hidden";
    EXPECT_GT(view.bounds().width(), 0);
    EXPECT_GT(view.bounds().height(), 0);
    expectInSafeArea(screen, view, profile);
}

/// The shown views of the screen that have `text` as their text.
inline std::vector<std::shared_ptr<platform::View>> shownWithText(platform::View& screen, const std::string& text) {
    return platform::UiTestDriver::findAll(screen, [&](const platform::View& view) {
        return view.visibleText() == text && platform::UiTestDriver::isVisible(view);
    });
}

/// A person reads `text` on the screen: a shown view has it as its text, lies inside the safe
/// area and, when it is a label, is large enough for the whole text (nothing cut off).
inline void expectTextSeen(platform::View& screen, const std::string& text, const platform::DeviceProfile& profile) {
    SCOPED_TRACE("text \"" + text + "\"");
    const auto shown = shownWithText(screen, text);
    ASSERT_FALSE(shown.empty()) << "not shown";
    const auto& view = *shown.front();
    expectSeenInSafeArea(screen, view, profile);
    if (const auto* label = dynamic_cast<const platform::Label*>(&view)) {
        const auto needed = label->sizeThatFits({label->bounds().width(), 1e6});
        EXPECT_LE(std::floor(needed.width), label->bounds().width()) << "cut off at the side";
        EXPECT_LE(std::floor(needed.height), label->bounds().height()) << "cut off below";
    }
}

/// No shown view of the screen has `text` as its text.
inline void expectTextNotSeen(platform::View& screen, const std::string& text) {
    EXPECT_TRUE(shownWithText(screen, text).empty()) << "\"" << text << "\" is shown";
}

/// A person reads each of `texts` on the screen.
inline void expectTextsSeen(platform::View& screen, std::initializer_list<std::string> texts,
                            const platform::DeviceProfile& profile) {
    for (const auto& text : texts) expectTextSeen(screen, text, profile);
}

/// None of `texts` is shown on the screen.
inline void expectTextsNotSeen(platform::View& screen, std::initializer_list<std::string> texts) {
    for (const auto& text : texts) expectTextNotSeen(screen, text);
}

/// The screen as drawn, at one pixel per point, so that its pixels are probed at points.
inline std::shared_ptr<platform::Image> pictureOf(platform::View& screen) {
    return platform::Renderer::render(screen, 1);
}

/// Where `view` lies on the screen.
inline platform::Rect frameOn(const platform::View& screen, const platform::View& view) {
    return view.convertRect(view.bounds(), &screen);
}

/// A point of a button's own fill: the middle of its top edge, a few points down, clear of its
/// rounded ends and of its centred title.
inline platform::Point fillPointOf(const platform::View& screen, const platform::View& button) {
    const auto frame = frameOn(screen, button);
    return {frame.midX(), frame.minY() + 4};
}

/// The picture has `colour` at `point` (in points), each component within `tolerance`.
inline void expectColourAt(const platform::Image& picture, platform::Point point, const platform::Color& colour,
                           double tolerance = 0.02) {
    const auto seen = picture.pixel(int(point.x), int(point.y));
    SCOPED_TRACE("at (" + std::to_string(int(point.x)) + ", " + std::to_string(int(point.y)) + ")");
    EXPECT_NEAR(seen.red, colour.red, tolerance);
    EXPECT_NEAR(seen.green, colour.green, tolerance);
    EXPECT_NEAR(seen.blue, colour.blue, tolerance);
    EXPECT_NEAR(seen.alpha, colour.alpha, tolerance);
}

/// The share of the pixels of `area` (in points) that have `colour`, each component within
/// `tolerance`.
inline double shareOfColour(const platform::Image& picture, const platform::Rect& area, const platform::Color& colour,
                            double tolerance = 0.1) {
    int matching = 0;
    int all = 0;
    for (int y = int(area.minY()); y < int(area.maxY()); ++y) {
        for (int x = int(area.minX()); x < int(area.maxX()); ++x) {
            const auto seen = picture.pixel(x, y);
            ++all;
            matching +=
                std::abs(seen.red - colour.red) <= tolerance && std::abs(seen.green - colour.green) <= tolerance &&
                std::abs(seen.blue - colour.blue) <= tolerance && std::abs(seen.alpha - colour.alpha) <= tolerance;
        }
    }
    return all == 0 ? 0 : double(matching) / all;
}

/// The share of the pixels of `area` that something is drawn on over `background`.
inline double drawnShare(const platform::Image& picture, const platform::Rect& area, const platform::Color& background,
                         double tolerance = 0.1) {
    if (int(area.width()) <= 0 || int(area.height()) <= 0) return 0;
    return 1 - shareOfColour(picture, area, background, tolerance);
}

/// A person sees `button` whole inside the safe area, filled with `fill` in `picture` (the
/// screen's picture at one pixel per point).
inline void expectButtonSeen(const platform::View& screen, const platform::Image& picture, const platform::View& button,
                             const platform::Color& fill, const platform::DeviceProfile& profile) {
    SCOPED_TRACE("button \"" + button.visibleText() + "\"");
    expectSeenInSafeArea(screen, button, profile);
    expectColourAt(picture, fillPointOf(screen, button), fill);
}

}  // namespace kavri::test
