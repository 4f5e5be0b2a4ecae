/*
 * Renders view trees through Renderer and checks chosen pixels against expected colors, covering
 * an even-odd mask with a hole, rounded and clipped corners, borders, text, template tinting,
 * alpha, hidden views, transforms, layer masks, gradients and progress bars. The helper `at` turns
 * point coordinates into pixel reads at kScale, and `over` computes the color a translucent layer
 * over white should give. One test draws into a surface already painted red and compares the
 * result with a fresh render. The last test lays a screen out with constraints, writes it as a PNG
 * at scale 3 and reads it back.
 */
#include "platform/ui/Renderer.hpp"

#include <cairo.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/ui/Button.hpp"
#include "platform/ui/GradientLayer.hpp"
#include "platform/ui/ImageSurface.hpp"
#include "platform/ui/ImageView.hpp"
#include "platform/ui/Label.hpp"
#include "platform/ui/ProgressView.hpp"
#include "platform/ui/ShapeLayer.hpp"
#include "platform/ui/Window.hpp"

namespace kavri::platform {
namespace {

// Points-to-pixels factor for every render here except the PNG, which uses 3; the 200×300 sample
// root renders to 400×600 pixels.
constexpr double kScale = 2;

/// A pixel of the rendered image at a point position.
Color at(const Image& image, double x, double y) {
    // Truncates after scaling: point (41, 41) reads pixel (82, 82), and point 180.5 reads pixel
    // row 361, the second of the four pixel rows of the card's 2-point top border (360..363).
    return image.pixel(static_cast<int>(x * kScale), static_cast<int>(y * kScale));
}

// Each channel is allowed to differ by 0.02, which absorbs rounding in stored channels and slight
// edge blending.
void expectColor(const Color& actual, const Color& expected, double tolerance = 0.02) {
    EXPECT_NEAR(actual.red, expected.red, tolerance);
    EXPECT_NEAR(actual.green, expected.green, tolerance);
    EXPECT_NEAR(actual.blue, expected.blue, tolerance);
    EXPECT_NEAR(actual.alpha, expected.alpha, tolerance);
}

/// Composes straight-alpha `top` over an opaque `bottom`.
Color over(const Color& top, const Color& bottom) {
    // Straight-alpha blend per channel: black at alpha 0.7 over white gives 0 × 0.7 + 1 × 0.3 =
    // 0.3, always returned opaque.
    auto mix = [&](double t, double b) { return t * top.alpha + b * (1 - top.alpha); };
    return {mix(top.red, bottom.red), mix(top.green, bottom.green), mix(top.blue, bottom.blue), 1};
}

/// A white screen with a 70 % black mask that has a rectangular hole, a card with rounded
/// corners and a border, a label on the card and a template image tinted red.
struct SampleTree {
    std::shared_ptr<View> root = std::make_shared<View>(Rect(0, 0, 200, 300));
    std::shared_ptr<View> mask = std::make_shared<View>(Rect(0, 0, 200, 300));
    // The card spans points 20..180 across and 180..280 down; the label and icon frames below are
    // in its coordinates.
    std::shared_ptr<View> card = std::make_shared<View>(Rect(20, 180, 160, 100));
    std::shared_ptr<Label> label = std::make_shared<Label>(Rect(10, 10, 140, 30));
    std::shared_ptr<ImageView> icon = std::make_shared<ImageView>(
        Image::filled({20, 20}, Color::black())->withRenderingMode(ImageRenderingMode::alwaysTemplate));

    SampleTree() {
        root->setBackgroundColor(Color::whiteColor());
        auto shape = std::make_shared<ShapeLayer>();
        shape->frame = mask->bounds();
        shape->path = BezierPath::rect(mask->bounds());
        shape->path.append(BezierPath::rect({40, 40, 120, 80}));
        // The path holds the full rect and the inner rect, so the even-odd rule leaves (40,
        // 40)–(160, 120) unfilled and only the surrounding area is dimmed.
        shape->evenOddFillRule = true;
        shape->fillColor = Color::white(0, 0.7);
        mask->layer()->addSublayer(shape);
        root->addSubview(mask);

        card->setBackgroundColor(Color::rgba(0.1, 0.2, 0.8));
        card->layer()->cornerRadius = 20;
        card->layer()->borderWidth = 2;
        card->layer()->borderColor = Color::greenColor();
        // Clipping to bounds makes the 20-point corner radius cut off the card's corners, so the
        // screen behind shows through there.
        card->setClipsToBounds(true);
        root->addSubview(card);
        label->setText("Hold still");
        label->setTextColor(Color::whiteColor());
        label->setFont(Font::boldSystemFont(20));
        card->addSubview(label);
        // In screen points the icon covers (150, 250)–(170, 270); the test samples its centre
        // (160, 260).
        icon->setFrame({130, 70, 20, 20});
        icon->setTintColor(Color::redColor());
        card->addSubview(icon);
    }
};

TEST(RendererTest, MaskHoleCardCornersBorderTextAndTint) {
    SampleTree tree;
    auto image = Renderer::render(*tree.root, kScale);
    ASSERT_EQ(image->pixelWidth(), 400);
    ASSERT_EQ(image->pixelHeight(), 600);
    const Color white = Color::whiteColor();
    // The expected color of every masked point: opaque gray 0.3.
    const Color dimmed = over(Color::white(0, 0.7), white);

    expectColor(at(*image, 5, 5), dimmed);    // under the mask
    // The hole's edges are at 40 and at 120 and 160, so (100, 80) is well inside and 41/39 sit one
    // point each side of its top-left corner.
    expectColor(at(*image, 100, 80), white);  // in the hole
    expectColor(at(*image, 41, 41), white);   // just inside the hole's corner
    expectColor(at(*image, 39, 39), dimmed);  // just outside it
    // The card: filled inside, its rounded corner shows the dimmed screen, the border is green.
    expectColor(at(*image, 100, 240), Color::rgba(0.1, 0.2, 0.8));
    // The corner arc is centred at (40, 200) with radius 20; (21, 181) is about 26.9 points from
    // that centre, outside the card's clip.
    expectColor(at(*image, 21, 181), dimmed);
    expectColor(at(*image, 100, 180.5), Color::greenColor());
    // The tinted template image draws red where it is opaque.
    expectColor(at(*image, 160, 260), Color::redColor());

    // White text pixels exist on the label and nowhere else on the card's blue.
    int textPixels = 0;
    // The loop covers the label's frame moved into screen points: x 30..170 and y 190..220.
    for (int y = 190; y < 220; ++y) {
        for (int x = 30; x < 170; ++x) {
            Color c = at(*image, x, y);
            // The card's blue (0.1, 0.2, 0.8) fails this test on every channel, so only the
            // label's white glyph pixels are counted.
            if (c.red > 0.8 && c.green > 0.8 && c.blue > 0.8) ++textPixels;
        }
    }
    // The loop samples one pixel per whole point, so 40 is a count of sampled points.
    EXPECT_GT(textPixels, 40);
}

// A window draws every frame into the same pixels: what an earlier frame left there must not
// show through the transparent parts of the next one (here the card's rounded corners).
TEST(RendererTest, DrawingIntoKeptPixelsGivesWhatANewImageGets) {
    SampleTree tree;
    // The reference: the card rendered into a new image.
    const auto fresh = Renderer::render(*tree.card, kScale);
    cairo_surface_t* pixels = createImageSurface(CAIRO_FORMAT_ARGB32, fresh->pixelWidth(), fresh->pixelHeight());
    cairo_t* cr = cairo_create(pixels);
    // Opaque red stands for what an earlier frame left in the pixels.
    cairo_set_source_rgb(cr, 1, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);

    // Draws into the red-filled surface; `kept` then reads those pixels at the same scale.
    Renderer::renderInto(*tree.card, kScale, pixels);
    const Image kept(pixels, kScale);
    int differing = 0;
    for (int y = 0; y < fresh->pixelHeight(); ++y) {
        for (int x = 0; x < fresh->pixelWidth(); ++x) {
            if (kept.pixel(x, y) != fresh->pixel(x, y)) ++differing;
        }
    }
    // Every pixel must match the fresh image, so no red may remain anywhere, including outside the
    // rounded corners.
    EXPECT_EQ(differing, 0);
    // Pixel (0, 0) lies outside the corner radius: it must be cleared to transparent, not left red
    // or covered.
    expectColor(kept.pixel(0, 0), Color::clear());
}

TEST(RendererTest, AlphaHiddenTransformAndLayerMask) {
    auto root = std::make_shared<View>(Rect(0, 0, 100, 100));
    root->setBackgroundColor(Color::whiteColor());
    auto faded = std::make_shared<View>(Rect(0, 0, 50, 50));
    faded->setBackgroundColor(Color::black());
    // Black at alpha 0.5 over the white root gives the gray 0.5 checked at (10, 10).
    faded->setAlpha(0.5);
    auto hidden = std::make_shared<View>(Rect(50, 0, 50, 50));
    hidden->setBackgroundColor(Color::redColor());
    // Hidden, so nothing red may appear at (55, 5).
    hidden->setHidden(true);
    // Mirrored: the left half of its content (blue) lands on the right.
    auto mirrored = std::make_shared<View>(Rect(0, 50, 100, 50));
    auto half = std::make_shared<View>(Rect(0, 0, 50, 50));
    half->setBackgroundColor(Color::blueColor());
    mirrored->addSubview(half);
    mirrored->setTransform(AffineTransform::mirrored());
    // An oval mask on a red square leaves its corners transparent.
    auto masked = std::make_shared<View>(Rect(60, 10, 30, 30));
    masked->setBackgroundColor(Color::redColor());
    auto oval = std::make_shared<ShapeLayer>();
    oval->path = BezierPath::oval({0, 0, 30, 30});
    // In the masked view's coordinates, (61, 11) is (1, 1), about 19.8 points from the oval's
    // centre (15, 15) and outside its radius of 15, so white shows; (75, 25) is the centre and
    // stays red.
    masked->layer()->mask = oval;
    for (auto& v : {faded, hidden, mirrored, masked}) root->addSubview(v);

    auto image = Renderer::render(*root, kScale);
    expectColor(at(*image, 10, 10), Color::white(0.5));
    expectColor(at(*image, 55, 5), Color::whiteColor());
    // `half` fills the mirrored view's left half (x 0..50); after the mirror it lands on x
    // 50..100, so (75, 75) is blue and (25, 75) is white.
    expectColor(at(*image, 75, 75), Color::blueColor());
    expectColor(at(*image, 25, 75), Color::whiteColor());
    expectColor(at(*image, 75, 25), Color::redColor());
    expectColor(at(*image, 61, 11), Color::whiteColor());
}

TEST(RendererTest, GradientAndProgressBar) {
    auto root = std::make_shared<View>(Rect(0, 0, 100, 40));
    auto gradient = std::make_shared<GradientLayer>();
    gradient->frame = {0, 0, 100, 20};
    gradient->colors = {Color::black(), Color::whiteColor()};
    // Start and end points are unit coordinates of the frame: black at x 0 to white at x 100 along
    // the middle, so x 50 gives about 0.5.
    gradient->startPoint = {0, 0.5};
    gradient->endPoint = {1, 0.5};
    root->layer()->addSublayer(gradient);
    auto bar = std::make_shared<ProgressView>(Rect(0, 20, 100, 20));
    bar->progressTintColor = Color::greenColor();
    bar->trackTintColor = Color::redColor();
    // On a 100-point bar, progress 0.5 fills x 0..50 green and leaves the red track on x 50..100.
    bar->setProgress(0.5);
    root->addSubview(bar);

    auto image = Renderer::render(*root, kScale);
    EXPECT_LT(at(*image, 5, 10).red, 0.1);
    EXPECT_GT(at(*image, 95, 10).red, 0.9);
    EXPECT_NEAR(at(*image, 50, 10).red, 0.5, 0.05);
    expectColor(at(*image, 30, 30), Color::greenColor());
    expectColor(at(*image, 70, 30), Color::redColor());
    // An out-of-range value is clamped: 7 reads back as 1.
    bar->setProgress(7);
    EXPECT_EQ(bar->progress(), 1);
}

/// A document capture screen: a camera-like backdrop, a 70 % mask with a rounded hole for the
/// card, a title, and a bottom card with a hint, a progress bar and a button.
TEST(RendererTest, WritesASampleScreenAPersonCanOpen) {
    auto window = Window::make();
    auto screen = std::make_shared<View>(window->bounds());
    auto backdrop = std::make_shared<GradientLayer>();
    backdrop->frame = screen->bounds();
    backdrop->colors = {Color::rgba(0.35, 0.3, 0.25), Color::rgba(0.15, 0.15, 0.18)};
    screen->layer()->addSublayer(backdrop);
    window->addSubview(screen);

    Rect hole{24, 230, 327, 206};
    auto mask = std::make_shared<View>(screen->bounds());
    auto shape = std::make_shared<ShapeLayer>();
    shape->frame = mask->bounds();
    shape->path = BezierPath::rect(mask->bounds());
    // The even-odd rule cuts the rounded rect (radius 14) out of the full-screen fill.
    shape->path.append(BezierPath::roundedRect(hole, 14));
    shape->evenOddFillRule = true;
    shape->fillColor = Color::white(0, 0.7);
    mask->layer()->addSublayer(shape);
    auto frameLine = std::make_shared<ShapeLayer>();
    frameLine->frame = mask->bounds();
    frameLine->path = BezierPath::roundedRect(hole, 14);
    // With no fill, only a 3-point white outline of the hole is drawn.
    frameLine->fillColor.reset();
    frameLine->strokeColor = Color::whiteColor();
    frameLine->lineWidth = 3;
    mask->layer()->addSublayer(frameLine);
    screen->addSubview(mask);

    auto title = std::make_shared<Label>();
    // Turned off so that the constraints below, not a frame, place the view; none of these views
    // gets a frame at construction.
    title->translatesAutoresizingMaskIntoConstraints = false;
    title->setText("Scan the front of your ID card");
    title->setTextColor(Color::whiteColor());
    title->setFont(Font::boldSystemFont(22));
    title->setNumberOfLines(0);
    title->setTextAlignment(TextAlignment::center);
    screen->addSubview(title);

    auto card = std::make_shared<View>();
    card->translatesAutoresizingMaskIntoConstraints = false;
    card->setBackgroundColor(Color::white(0.1, 0.85));
    card->layer()->cornerRadius = 16;
    screen->addSubview(card);
    auto hint = std::make_shared<Label>();
    hint->translatesAutoresizingMaskIntoConstraints = false;
    hint->setText("Hold the card inside the frame until the reading has finished.");
    hint->setTextColor(Color::white(0.9));
    hint->setFont(Font::systemFont(15));
    hint->setNumberOfLines(0);
    card->addSubview(hint);
    auto progress = std::make_shared<ProgressView>();
    progress->translatesAutoresizingMaskIntoConstraints = false;
    progress->setProgress(0.6);
    progress->progressTintColor = Color::rgba(0.2, 0.78, 0.35);
    progress->trackTintColor = Color::white(1, 0.2);
    card->addSubview(progress);
    auto button = std::make_shared<Button>();
    button->translatesAutoresizingMaskIntoConstraints = false;
    button->setTitle("Cancel");
    button->setTitleColor(Color::whiteColor());
    button->layer()->cornerRadius = 22.5;
    button->layer()->borderWidth = 1;
    button->layer()->borderColor = Color::whiteColor();
    card->addSubview(button);

    // The card has no height constraint: its height comes from the chain hint, progress, button
    // pinned between its top and bottom with the given gaps.
    LayoutConstraint::activate({
        title->topAnchor().constraint(screen->safeAreaLayoutGuide().topAnchor(), 40),
        title->leadingAnchor().constraint(screen->leadingAnchor(), 24),
        title->trailingAnchor().constraint(screen->trailingAnchor(), -24),
        card->leadingAnchor().constraint(screen->leadingAnchor(), 12),
        card->trailingAnchor().constraint(screen->trailingAnchor(), -12),
        card->bottomAnchor().constraint(screen->safeAreaLayoutGuide().bottomAnchor(), -8),
        hint->topAnchor().constraint(card->topAnchor(), 20),
        hint->leadingAnchor().constraint(card->leadingAnchor(), 20),
        hint->trailingAnchor().constraint(card->trailingAnchor(), -20),
        progress->topAnchor().constraint(hint->bottomAnchor(), 16),
        progress->leadingAnchor().constraint(hint->leadingAnchor()),
        progress->trailingAnchor().constraint(hint->trailingAnchor()),
        button->topAnchor().constraint(progress->bottomAnchor(), 20),
        button->leadingAnchor().constraint(hint->leadingAnchor()),
        button->trailingAnchor().constraint(hint->trailingAnchor()),
        button->heightAnchor().constraint(45),
        button->bottomAnchor().constraint(card->bottomAnchor(), -20),
    });

    std::filesystem::create_directories("ui-samples");
    std::string path = "ui-samples/sample-screen.png";
    // The frame checks below read layout results after this call, with no other layout step in
    // between.
    ASSERT_TRUE(Renderer::writePng(*window, 3, path));
    auto back = Image::fromFile(path);
    ASSERT_NE(back, nullptr);
    // 1125 × 2436 pixels at scale 3 means a 375 × 812-point window.
    EXPECT_EQ(back->pixelWidth(), 1125);
    EXPECT_EQ(back->pixelHeight(), 2436);
    // The card grew around its content: hint, progress bar and button.
    EXPECT_DOUBLE_EQ(card->frame().height(), 20 + hint->frame().height() + 16 + 4 + 20 + 45 + 20);
    // 812 − 34 − 8 = 770: the card ends 8 points above the safe area's bottom, 34 points above the
    // window's bottom edge.
    EXPECT_EQ(card->frame().maxY(), 812 - 34 - 8);
}

}  // namespace
}  // namespace kavri::platform
