/*
 * Keeps a button's titles, colours and images in maps keyed by control state. Through refresh, it
 * pushes the current state's resolved values into its title label and image view whenever a value
 * or the state changes. lookup resolves a state by exact match, then by the selected state, then
 * by the normal state. layoutSubviews centres image and title as one group inside the content
 * insets, and draw paints only the background image.
 */
#include "platform/ui/Button.hpp"

#include "platform/ui/GraphicsContext.hpp"

namespace kavri::platform {

Button::Button(const Rect& frame)
    : Control(frame), titleLabel_(std::make_shared<Label>()), imageView_(std::make_shared<ImageView>()) {
    isAccessibilityElement = true;
    accessibilityTraits = traitButton;
    titleLabel_->setFont(Font::systemFont(15));
    // The button itself is the accessibility element, so the label is kept from being reported a
    // second time.
    titleLabel_->isAccessibilityElement = false;
    // The image view is added first, so the title label lies above it.
    addSubview(imageView_);
    addSubview(titleLabel_);
}

template <typename T>
std::optional<T> Button::lookup(const std::map<uint8_t, T>& values, uint8_t state) {
    if (auto it = values.find(state); it != values.end()) return it->second;
    // Selected and highlighted together fall back to selected before normal.
    if ((state & stateSelected) && state != stateSelected) {
        if (auto it = values.find(stateSelected); it != values.end()) return it->second;
    }
    if (auto it = values.find(stateNormal); it != values.end()) return it->second;
    return std::nullopt;
}

void Button::setTitle(const std::optional<std::string>& title, uint8_t state) {
    if (title) {
        titles_[state] = *title;
    } else {
        // Erasing rather than storing an empty value lets the state fall back to selected or
        // normal.
        titles_.erase(state);
    }
    refresh();
}

std::optional<std::string> Button::title(uint8_t state) const {
    return lookup(titles_, state);
}

void Button::setAttributedTitle(const std::optional<AttributedString>& title, uint8_t state) {
    if (title) {
        attributedTitles_[state] = *title;
    } else {
        attributedTitles_.erase(state);
    }
    refresh();
}

std::optional<AttributedString> Button::attributedTitle(uint8_t state) const {
    return lookup(attributedTitles_, state);
}

void Button::setTitleColor(const std::optional<Color>& color, uint8_t state) {
    if (color) {
        titleColors_[state] = *color;
    } else {
        titleColors_.erase(state);
    }
    refresh();
}

std::optional<Color> Button::titleColor(uint8_t state) const {
    return lookup(titleColors_, state);
}

void Button::setImage(std::shared_ptr<Image> image, uint8_t state) {
    // A null image is stored, not erased, so that state shows no image instead of the normal
    // state's.
    images_[state] = std::move(image);
    refresh();
}

std::shared_ptr<Image> Button::image(uint8_t state) const {
    return lookup(images_, state).value_or(nullptr);
}

void Button::setBackgroundImage(std::shared_ptr<Image> image, uint8_t state) {
    backgroundImages_[state] = std::move(image);
    refresh();
}

std::shared_ptr<Image> Button::backgroundImage(uint8_t state) const {
    return lookup(backgroundImages_, state).value_or(nullptr);
}

std::string Button::currentTitle() const {
    if (auto attributed = attributedTitle(state())) return attributed->string;
    return title(state()).value_or("");
}

void Button::setEnabled(bool enabled) {
    // The base class changes the state first, so refresh resolves values for the new state.
    Control::setEnabled(enabled);
    refresh();
}

void Button::setSelected(bool selected) {
    Control::setSelected(selected);
    refresh();
}

void Button::setHighlighted(bool highlighted) {
    Control::setHighlighted(highlighted);
    refresh();
}

void Button::refresh() {
    uint8_t s = state();
    if (auto attributed = attributedTitle(s)) {
        titleLabel_->setAttributedText(*attributed);
    } else {
        titleLabel_->setText(title(s).value_or(""));
    }
    // With no colour for the state or its fallbacks, the tint colour is used, and a disabled
    // button dims it to 35% alpha. A colour found by lookup is used as is, even when the button is
    // disabled.
    Color color = titleColor(s).value_or(tintColor());
    if (!isEnabled() && !titleColor(s)) color = color.withAlphaComponent(0.35);
    titleLabel_->setTextColor(color);
    imageView_->setImage(image(s));
    // New text or a new image can change the intrinsic size and the subviews' frames.
    contentChanged();
    setNeedsLayout();
}

Size Button::intrinsicContentSize() const {
    Size title = titleLabel_->text().empty() ? Size{} : titleLabel_->intrinsicContentSize();
    Size image = imageView_->image() ? imageView_->image()->size() : Size{};
    // Spacing counts only when both title and image have width: title 60 by 18, image 20 by 20,
    // spacing 8 and insets of 10 on each side give 108 by 40.
    double spacing = title.width > 0 && image.width > 0 ? imageTitleSpacing : 0;
    return {title.width + image.width + spacing + contentEdgeInsets.left + contentEdgeInsets.right,
            std::max(title.height, image.height) + contentEdgeInsets.top + contentEdgeInsets.bottom};
}

void Button::layoutSubviews() {
    Rect content = insetRect(bounds(), contentEdgeInsets);
    Size image = imageView_->image() ? imageView_->image()->size() : Size{};
    double spacing = image.width > 0 && !titleLabel_->text().empty() ? imageTitleSpacing : 0;
    // The title gets the width that image and spacing leave, never below zero, and its fitted size
    // is clamped to that width and to the content height.
    double titleWidth = std::max(0.0, content.width() - image.width - spacing);
    Size title = titleLabel_->text().empty() ? Size{} : titleLabel_->sizeThatFits({titleWidth, content.height()});
    title.width = std::min(title.width, titleWidth);
    title.height = std::min(title.height, content.height());
    double total = image.width + spacing + title.width;
    // Image and title are centred horizontally as one group, and each is centred vertically in the
    // content area.
    double x = content.midX() - total / 2;
    imageView_->setFrame({x, content.midY() - image.height / 2, image.width, image.height});
    titleLabel_->setFrame({x + image.width + spacing, content.midY() - title.height / 2, title.width, title.height});
}

void Button::draw(GraphicsContext& context, const Rect& rect) {
    // The background image for the current state is drawn into the rect given to draw.
    if (auto background = backgroundImage(state())) context.drawImage(*background, rect);
}

}  // namespace kavri::platform
