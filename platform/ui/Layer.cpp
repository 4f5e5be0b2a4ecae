/*
 * Maintains the layer tree, in which a parent holds its sublayers strongly and each sublayer
 * points back to it weakly. Inserting a layer first detaches it from any previous parent, so a
 * layer is in at most one list.
 */
#include "platform/ui/Layer.hpp"

#include <algorithm>

#include "platform/ui/Animator.hpp"

namespace kavri::platform {

void Layer::addSublayer(const std::shared_ptr<Layer>& layer) {
    insertSublayer(layer, sublayers_.size());
}

void Layer::insertSublayer(const std::shared_ptr<Layer>& layer, size_t index) {
    if (!layer || layer.get() == this) return;
    // Detaching before the clamp matters when the layer is already a sublayer here. The list
    // shrinks by one, so an index of 3 in [a, b, c] becomes 2 and the layer is appended.
    layer->removeFromSuperlayer();
    index = std::min(index, sublayers_.size());
    sublayers_.insert(sublayers_.begin() + static_cast<std::ptrdiff_t>(index), layer);
    layer->superlayer_ = weak_from_this();
}

void Layer::removeFromSuperlayer() {
    auto parent = superlayer_.lock();
    superlayer_.reset();
    if (!parent) return;
    auto& siblings = parent->sublayers_;
    siblings.erase(std::remove_if(siblings.begin(), siblings.end(), [this](auto& l) { return l.get() == this; }),
                   siblings.end());
}

void Layer::removeAllAnimations() {
    if (owningView) Animator::shared().interrupt(owningView);
}

}  // namespace kavri::platform
