#pragma once

#include <map>
#include <memory>
#include <optional>

#include "platform/ui/AttributedString.hpp"
#include "platform/ui/Control.hpp"
#include "platform/ui/ImageView.hpp"
#include "platform/ui/Label.hpp"

namespace kavri::platform {

/// A push button: title, attributed title, title colour, image and background image per
/// control state (a state without its own value shows the normal state's), laid out as image
/// then title, centred within the content insets.
class Button : public Control {
public:
    explicit Button(const Rect& frame = {});

    void setTitle(const std::optional<std::string>& title, uint8_t state = stateNormal);
    std::optional<std::string> title(uint8_t state) const;
    void setAttributedTitle(const std::optional<AttributedString>& title, uint8_t state = stateNormal);
    std::optional<AttributedString> attributedTitle(uint8_t state) const;
    void setTitleColor(const std::optional<Color>& color, uint8_t state = stateNormal);
    std::optional<Color> titleColor(uint8_t state) const;
    void setImage(std::shared_ptr<Image> image, uint8_t state = stateNormal);
    std::shared_ptr<Image> image(uint8_t state) const;
    void setBackgroundImage(std::shared_ptr<Image> image, uint8_t state = stateNormal);
    std::shared_ptr<Image> backgroundImage(uint8_t state) const;

    /// The title shown in the current state (attributed title first).
    std::string currentTitle() const;
    const std::shared_ptr<Label>& titleLabel() const { return titleLabel_; }
    const std::shared_ptr<ImageView>& imageView() const { return imageView_; }
    EdgeInsets contentEdgeInsets;
    /// Space between image and title.
    double imageTitleSpacing = 0;

    void setEnabled(bool enabled) override;
    void setSelected(bool selected) override;
    void setHighlighted(bool highlighted) override;

    Size intrinsicContentSize() const override;
    void layoutSubviews() override;
    void draw(GraphicsContext& context, const Rect& rect) override;
    std::string visibleText() const override { return currentTitle(); }

private:
    template <typename T>
    static std::optional<T> lookup(const std::map<uint8_t, T>& values, uint8_t state);
    void refresh();

    std::shared_ptr<Label> titleLabel_;
    std::shared_ptr<ImageView> imageView_;
    std::map<uint8_t, std::string> titles_;
    std::map<uint8_t, AttributedString> attributedTitles_;
    std::map<uint8_t, Color> titleColors_;
    std::map<uint8_t, std::shared_ptr<Image>> images_;
    std::map<uint8_t, std::shared_ptr<Image>> backgroundImages_;
};

}  // namespace kavri::platform
