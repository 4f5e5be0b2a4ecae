// Layout plus render of a screen of 100 views at 375 × 812 points, scale 3.
#include <benchmark/benchmark.h>

#include "platform/ui/Button.hpp"
#include "platform/ui/ImageView.hpp"
#include "platform/ui/Label.hpp"
#include "platform/ui/Renderer.hpp"
#include "platform/ui/Screen.hpp"
#include "platform/ui/ShapeLayer.hpp"
#include "platform/ui/Window.hpp"

namespace {

using namespace kavri::platform;

// Builds a fixed screen once per benchmark and keeps the window, the title's top constraint for
// nudging, and the number of views in the tree.
struct Screen100 {
    std::shared_ptr<Window> window;
    std::shared_ptr<LayoutConstraint> topMargin;
    size_t views = 0;

    Screen100() {
        // Set before Window::make, so the window takes the tall profile's bounds.
        Screen::main().setProfile(DeviceProfile::tall());
        window = Window::make();
        auto root = std::make_shared<View>(window->bounds());
        root->setBackgroundColor(Color::white(0.96));
        window->addSubview(root);
        auto title = std::make_shared<Label>();
        title->translatesAutoresizingMaskIntoConstraints = false;
        title->setText("Choose your document");
        title->setFont(Font::boldSystemFont(22));
        root->addSubview(title);
        // The only constraint changed between iterations; every other constraint stays fixed.
        topMargin = title->topAnchor().constraint(root->safeAreaLayoutGuide().topAnchor(), 16);
        LayoutConstraint::activate({topMargin, title->leadingAnchor().constraint(root->leadingAnchor(), 20)});
        // One template image serves all 16 image views, each of which draws it in its own tint
        // colour.
        auto icon = Image::filled({24, 24}, Color::black())->withRenderingMode(ImageRenderingMode::alwaysTemplate);
        std::shared_ptr<View> above = title;
        // 16 rows of 6 views (card, icon, name, a button with its title label and image view),
        // with the window, the root, the title and a mask: 100 views.
        for (int i = 0; i < 16; ++i) {
            auto card = std::make_shared<View>();
            card->translatesAutoresizingMaskIntoConstraints = false;
            card->setBackgroundColor(Color::whiteColor());
            card->layer()->cornerRadius = 10;
            card->layer()->borderWidth = 1;
            card->layer()->borderColor = Color::white(0.85);
            root->addSubview(card);
            auto image = std::make_shared<ImageView>(icon);
            image->translatesAutoresizingMaskIntoConstraints = false;
            image->setTintColor(Color::rgba(0.1, 0.4, 0.9));
            auto name = std::make_shared<Label>();
            name->translatesAutoresizingMaskIntoConstraints = false;
            name->setText("Document type " + std::to_string(i + 1));
            name->setFont(Font::systemFont(15));
            auto chevron = std::make_shared<Button>();
            chevron->translatesAutoresizingMaskIntoConstraints = false;
            chevron->setTitle(">");
            for (auto& v : std::vector<std::shared_ptr<View>>{image, name, chevron}) card->addSubview(v);
            // The first card sits 16 points below the title and each later one 6 below the card
            // above; a card is as tall as its name label plus 8.
            LayoutConstraint::activate({
                card->topAnchor().constraint(above->bottomAnchor(), i == 0 ? 16 : 6),
                card->leadingAnchor().constraint(root->leadingAnchor(), 16),
                card->trailingAnchor().constraint(root->trailingAnchor(), -16),
                card->heightAnchor().constraint(name->heightAnchor(), 1, 8),
                image->leadingAnchor().constraint(card->leadingAnchor(), 12),
                image->centerYAnchor().constraint(card->centerYAnchor()),
                name->leadingAnchor().constraint(image->trailingAnchor(), 10),
                name->centerYAnchor().constraint(card->centerYAnchor()),
                chevron->trailingAnchor().constraint(card->trailingAnchor(), -12),
                chevron->centerYAnchor().constraint(card->centerYAnchor()),
            });
            // The next row is placed below this card.
            above = card;
        }
        // The mask fills the root and resizes with it. With the even-odd rule the full rectangle
        // plus the rounded one leaves the rounded rectangle at (20, 300, 335 × 210) unfilled, a
        // hole in a fill of white level 0 at alpha 0.3.
        auto mask = std::make_shared<View>(root->bounds());
        mask->autoresizingMask = flexibleWidth | flexibleHeight;
        auto shape = std::make_shared<ShapeLayer>();
        shape->frame = root->bounds();
        shape->path = BezierPath::rect(root->bounds());
        shape->path.append(BezierPath::roundedRect({20, 300, 335, 210}, 12));
        shape->evenOddFillRule = true;
        shape->fillColor = Color::white(0, 0.3);
        mask->layer()->addSublayer(shape);
        root->addSubview(mask);
        // A std::function lets the lambda call itself; the count includes the window and every
        // descendant.
        std::function<void(View&)> count = [&](View& v) {
            ++views;
            for (auto& s : v.subviews()) count(*s);
        };
        count(*window);
    }
};

/// A constraint change forces a full layout pass every iteration.
void nudge(Screen100& screen) {
    // Switching between 16 and 17 changes the value on every call; setting the same value twice
    // would not change the layout.
    screen.topMargin->setConstant(screen.topMargin->constant() == 16 ? 17 : 16);
}

void BM_LayoutAndRender100Views(benchmark::State& state) {
    Screen100 screen;
    for (auto _ : state) {
        nudge(screen);
        // At scale 3 the 375 × 812 point window renders 1125 × 2436 pixels.
        auto image = Renderer::render(*screen.window, 3);
        benchmark::DoNotOptimize(image);
    }
    // Reports the counted views so a change in the screen's size shows in the results.
    state.counters["views"] = static_cast<double>(screen.views);
}
BENCHMARK(BM_LayoutAndRender100Views)->Unit(benchmark::kMillisecond);

// The same nudge without rendering; the gap to the layout-and-render benchmark is the render's
// share.
void BM_LayoutOnly100Views(benchmark::State& state) {
    Screen100 screen;
    for (auto _ : state) {
        nudge(screen);
        screen.window->layoutIfNeeded();
    }
}
BENCHMARK(BM_LayoutOnly100Views)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
