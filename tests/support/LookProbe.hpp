#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Button.hpp"
#include "platform/ui/Label.hpp"
#include "platform/ui/Renderer.hpp"
#include "platform/ui/View.hpp"
#include "theme/KavriAnimationAssets.hpp"
#include "theme/KavriFontAssets.hpp"
#include "theme/KavriStyle.hpp"

namespace kavri::test {

/// A theme for asserting looks: every role a screen is drawn with gets a colour of its own,
/// unlike every other role and unlike plain black and white, so a probed colour tells which role
/// painted it; and the shipped faces are registered, so the Bold and Regular fonts differ.
/// `undoDistinctLooks()` undoes it.
inline void useDistinctLooks() {
    using Role = KavriStyle::Color;
    static const std::map<Role, uint64_t> colours = {
        {Role::Primary, 0xC81E96},
        {Role::Primary_Header, 0x14A03C},
        {Role::Text, 0x1E3CB4},
        {Role::Gray, 0x8C5A14},
        {Role::Gray1, 0x0A8C8C},
        {Role::Gray2, 0xB4B40A},
        {Role::Error, 0xDC1414},
        {Role::White, 0xFAF0C8},
        {Role::Message, 0x96F0F0},
        {Role::Background, 0x3C0A78},
        {Role::Secondary_Button_Text, 0x6E2828},
        {Role::Primary_Button, 0x285A28},
        {Role::Primary_Button_Text, 0xFFE650},
        {Role::Secondary_Button_Outline, 0x505050},
    };
    for (const auto& [role, value] : colours) KavriStyle::setColor(role, value);
    KavriStyle::configure();
}

/// No close animation: the screens show their still close cross (`KavriAnimationAssets::reset()`
/// brings the animation back).
inline void withoutCloseAnimation() {
    KavriAnimationAssets::setAssets(
        {{std::string(AssetAnimationKeys::rawValue(AssetAnimationKey::kavri_platform_global_animationUrl_close)), ""}});
}

/// The built-in theme and faces again, for the tests that follow.
inline void undoDistinctLooks() {
    KavriStyle::reset();
    KavriFontAssets::reset();
}

inline bool sameColour(const platform::Color& a, const platform::Color& b, double tolerance = 0.01) {
    return std::abs(a.red - b.red) <= tolerance && std::abs(a.green - b.green) <= tolerance &&
           std::abs(a.blue - b.blue) <= tolerance && std::abs(a.alpha - b.alpha) <= tolerance;
}

/// A view's background colour, which may be unset, against an expected colour.
inline bool sameColour(const std::optional<platform::Color>& a, const platform::Color& b) {
    return a && sameColour(*a, b);
}

inline std::string describe(const platform::Color& colour) {
    char text[64];
    std::snprintf(text, sizeof text, "rgba(%.3f, %.3f, %.3f, %.2f)", colour.red, colour.green, colour.blue,
                  colour.alpha);
    return text;
}

inline std::string describe(const platform::Font& font) {
    return font.family + " " + std::to_string(static_cast<int>(font.weight)) + " " + std::to_string(font.pointSize);
}

/// `over` drawn at its alpha over the opaque colour `under`.
inline platform::Color blended(const platform::Color& over, const platform::Color& under) {
    const double a = over.alpha;
    return platform::Color::rgba(over.red * a + under.red * (1 - a), over.green * a + under.green * (1 - a),
                                 over.blue * a + under.blue * (1 - a));
}

/// A view tree drawn once at `scale` pixels per point, and probes of what it shows: the colour
/// at a point of one of its views, and how much of a view is painted in a colour. Text and
/// icons are anti-aliased, so they show their own colour only in the pixels they cover whole;
/// a scale of 3 gives even small text such pixels.
class LookPicture {
public:
    /// Lays the tree out first, so that its frames are those of the picture.
    explicit LookPicture(platform::View& root, double scale = 3) : root_(&root), scale_(scale) {
        root.layoutIfNeeded();
        image_ = platform::Renderer::render(root, scale);
    }

    /// The colour drawn at `point` of `view` (in the view's own coordinates).
    platform::Color at(const platform::View& view, platform::Point point) const {
        const auto p = view.convertPoint(point, root_);
        return image_->pixel(static_cast<int>(p.x * scale_), static_cast<int>(p.y * scale_));
    }
    /// The share (0 ... 1) of the pixels inside `view` that show `colour`.
    double share(const platform::View& view, const platform::Color& colour) const {
        int matching = 0;
        int all = 0;
        forEachPixel(view.convertRect(view.bounds(), root_), [&](int, int, const platform::Color& pixel) {
            ++all;
            if (sameColour(pixel, colour)) ++matching;
        });
        return all == 0 ? 0 : static_cast<double>(matching) / all;
    }
    bool shows(const platform::View& view, const platform::Color& colour) const { return share(view, colour) > 0; }
    /// Whether `view` shows ink of `colour`, thin anti-aliased lines included, over the colour
    /// drawn just left of the view: the pixel that differs most from that background lies on the
    /// way from the background to `colour`, at least a third of it.
    bool showsInk(const platform::View& view, const platform::Color& colour) const {
        const auto background = at(view, {-2, view.bounds().midY()});
        const double towards[] = {colour.red - background.red, colour.green - background.green,
                                  colour.blue - background.blue};
        const double length2 = towards[0] * towards[0] + towards[1] * towards[1] + towards[2] * towards[2];
        if (length2 < 0.01) return false;  // the colour cannot be told from the background
        double farthest = 0;
        platform::Color ink = background;
        forEachPixel(view.convertRect(view.bounds(), root_), [&](int, int, const platform::Color& pixel) {
            const double d = std::pow(pixel.red - background.red, 2) + std::pow(pixel.green - background.green, 2) +
                             std::pow(pixel.blue - background.blue, 2);
            if (d > farthest) {
                farthest = d;
                ink = pixel;
            }
        });
        const double offset[] = {ink.red - background.red, ink.green - background.green, ink.blue - background.blue};
        const double share = (offset[0] * towards[0] + offset[1] * towards[1] + offset[2] * towards[2]) / length2;
        double off = 0;
        for (int i = 0; i < 3; ++i) off = std::max(off, std::abs(offset[i] - share * towards[i]));
        return share >= 1.0 / 3 && share <= 1.02 && off <= 0.03;
    }
    /// The smallest rectangle (in the root's coordinates) around the pixels inside `view` that
    /// show `colour`; empty when none does.
    platform::Rect inkBounds(const platform::View& view, const platform::Color& colour) const {
        const auto frame = view.convertRect(view.bounds(), root_);
        double minX = frame.maxX(), minY = frame.maxY(), maxX = frame.minX(), maxY = frame.minY();
        forEachPixel(frame, [&](int x, int y, const platform::Color& pixel) {
            if (!sameColour(pixel, colour)) return;
            minX = std::min(minX, x / scale_);
            minY = std::min(minY, y / scale_);
            maxX = std::max(maxX, (x + 1) / scale_);
            maxY = std::max(maxY, (y + 1) / scale_);
        });
        return maxX > minX ? platform::Rect(minX, minY, maxX - minX, maxY - minY) : platform::Rect();
    }

private:
    /// Every pixel whose whole lies inside `frame` (root coordinates).
    template <typename Visit>
    void forEachPixel(const platform::Rect& frame, Visit visit) const {
        const int left = static_cast<int>(std::ceil(frame.minX() * scale_));
        const int right = static_cast<int>(std::floor(frame.maxX() * scale_));
        const int top = static_cast<int>(std::ceil(frame.minY() * scale_));
        const int bottom = static_cast<int>(std::floor(frame.maxY() * scale_));
        for (int y = top; y < bottom; ++y) {
            for (int x = left; x < right; ++x) visit(x, y, image_->pixel(x, y));
        }
    }

    platform::View* root_;
    double scale_;
    std::shared_ptr<platform::Image> image_;
};

/// A label styled as the screen sets it up: the colour it is set to and drawn in, and its font.
inline void expectText(const LookPicture& picture, const platform::Label& label, const platform::Color& colour,
                       const platform::Font& font, const std::string& what) {
    EXPECT_TRUE(sameColour(label.textColor(), colour))
        << what << ": set to " << describe(label.textColor()) << ", expected " << describe(colour);
    EXPECT_TRUE(picture.shows(label, colour)) << what << ": no text drawn in " << describe(colour);
    EXPECT_EQ(label.font(), font) << what << ": " << describe(label.font()) << ", expected " << describe(font);
}

/// The top-left corner of `view` rounded with `radius`: on the corner's diagonal, a point just
/// outside the arc shows what lies left of the view, and a point just inside shows `inside` (the
/// view's fill, or its border where it has one). A radius two points off fails.
inline void expectRoundedCorner(const LookPicture& picture, const platform::View& view, double radius,
                                const platform::Color& inside, const std::string& what) {
    const double arc = radius * (1 - std::sqrt(0.5));  // the arc's distance from the corner on the diagonal
    const auto out = picture.at(view, {arc - 0.4, arc - 0.4});
    const auto behind = picture.at(view, {-2, arc - 0.4});
    EXPECT_TRUE(sameColour(out, behind)) << what << ": outside the corner drawn " << describe(out) << ", left of it "
                                         << describe(behind);
    const auto in = picture.at(view, {arc + 0.4, arc + 0.4});
    EXPECT_TRUE(sameColour(in, inside)) << what << ": inside the corner drawn " << describe(in) << ", expected "
                                        << describe(inside);
}

/// A view filled with `colour` and rounded with `radius`, as set and as drawn: the fill just
/// above its bottom edge, and its top-left corner.
inline void expectRoundedFill(const LookPicture& picture, const platform::View& view, const platform::Color& colour,
                              double radius, const std::string& what) {
    EXPECT_TRUE(sameColour(view.backgroundColor(), colour)) << what << ": background colour";
    EXPECT_EQ(view.layer()->cornerRadius, radius) << what;
    const auto bounds = view.bounds();
    const auto fill = picture.at(view, {bounds.midX(), bounds.height() - 2});
    EXPECT_TRUE(sameColour(fill, colour)) << what << ": filled with " << describe(fill);
    expectRoundedCorner(picture, view, radius, colour, what);
}

/// A button's title for the normal state as the screen styles it: an attributed title in that
/// colour and font, and drawn in that colour.
inline void expectAttributedTitle(const LookPicture& picture, const platform::Button& button,
                                  const platform::Color& colour, const platform::Font& font, const std::string& what) {
    const auto title = button.attributedTitle(platform::stateNormal);
    ASSERT_TRUE(title) << what << ": no attributed title";
    const auto attributes = title->attributesAt(0);
    ASSERT_TRUE(attributes.foregroundColor) << what << ": no title colour";
    EXPECT_TRUE(sameColour(*attributes.foregroundColor, colour))
        << what << ": title set to " << describe(*attributes.foregroundColor) << ", expected " << describe(colour);
    EXPECT_EQ(attributes.font, font) << what << ": title font differs";
    EXPECT_TRUE(picture.shows(button, colour)) << what << ": no title drawn in " << describe(colour);
}

}  // namespace kavri::test
