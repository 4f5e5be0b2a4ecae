#pragma once

#include <memory>
#include <optional>
#include <string>

#include "screens/ident_view/base_overlay/KavriBaseMaskOverlay.hpp"
#include "screens/ident_view/base_overlay/KavriBaseMaskWithBottomViewOverlay.hpp"
#include "screens/ident_view/base_view/KavriTransparentFaceMaskView.hpp"

namespace kavri {

/// The face screens' shared layout: a clear root view filled by the oval face mask.
struct FaceLayout {
    static constexpr const char* name = "KavriBaseFaceViewOverlay";
    /// Registers the layout (once).
    static void registerLayout();
};

/// A face overlay without a bottom card: the oval mask over the camera picture.
class KavriBaseFaceViewOverlay : public KavriBaseMaskOverlay<KavriTransparentFaceMaskView> {
public:
    /// The oval mask of the last createView(); none before.
    virtual std::shared_ptr<KavriTransparentFaceMaskView> faceView() const {
        return std::dynamic_pointer_cast<KavriTransparentFaceMaskView>(maskView.lock());
    }

    std::shared_ptr<platform::View> createView(const platform::Rect& frame) override {
        FaceLayout::registerLayout();
        return KavriBaseMaskOverlay::createView(frame);
    }
    std::optional<std::string> getXibFile(const std::type_info* = nullptr) const override { return FaceLayout::name; }
};

/// A face overlay with a bottom card of class `Bottom`, made anew with every createView().
template <typename Bottom>
class KavriBaseFaceWithBottomViewOverlay
    : public KavriBaseMaskWithBottomViewOverlay<KavriTransparentFaceMaskView, Bottom> {
    using Base = KavriBaseMaskWithBottomViewOverlay<KavriTransparentFaceMaskView, Bottom>;

public:
    std::shared_ptr<platform::View> createView(const platform::Rect& frame) override {
        FaceLayout::registerLayout();
        return Base::createView(frame);
    }
    std::optional<std::string> getXibFile(const std::type_info* = nullptr) const override { return FaceLayout::name; }
};

}  // namespace kavri
