#include "platform/ui/Animator.hpp"

#include "platform/dispatch/DispatchQueue.hpp"
#include "platform/ui/View.hpp"

namespace kavri::platform {

Animator& Animator::shared() {
    static Animator animator;
    return animator;
}

void Animator::animate(double duration, double delay, AnimationCurve curve, uint8_t options,
                       const std::function<void()>& animations, Completion completion) {
    ChangedViews changed;
    capturing_.push_back(&changed);
    if (animations) animations();
    capturing_.pop_back();
    recorded_.push_back({duration, delay, curve, changed.size(), options});

    uint64_t id = nextId_++;
    running_[id] = {std::move(changed), options, std::move(completion)};
    double total = std::max(0.0, delay) + std::max(0.0, duration);
    if (total > 0) {
        DispatchQueue::main().asyncAfter(seconds(total), [this, id] { finish(id, true); });
    } else {
        DispatchQueue::main().async([this, id] { finish(id, true); });
    }
}

void Animator::performWithoutAnimation(const std::function<void()>& changes) {
    auto saved = std::move(capturing_);
    capturing_.clear();
    if (changes) changes();
    capturing_ = std::move(saved);
}

void Animator::noteChange(const View& view) {
    if (!capturing_.empty()) capturing_.back()->emplace(&view, view.weak_from_this());
}

void Animator::interrupt(const void* view) {
    std::vector<uint64_t> ended;
    for (auto& [id, running] : running_) {
        if (!running.views.count(view)) continue;
        ended.push_back(id);
        // Stopped now: its views take touches again at once, though its completion runs later.
        running.views.clear();
    }
    // The completions run later on the main queue, as they would after a real interruption,
    // so a completion never re-enters the code that interrupted it.
    for (uint64_t id : ended) DispatchQueue::main().async([this, id] { finish(id, false); });
}

bool Animator::refusesTouches(const View& view) const {
    for (const auto& [id, running] : running_) {
        if (running.options & allowUserInteraction) continue;
        auto found = running.views.find(&view);
        if (found != running.views.end() && !found->second.expired()) return true;
    }
    return false;
}

void Animator::finish(uint64_t id, bool finished) {
    auto it = running_.find(id);
    if (it == running_.end()) return;  // already ended (interrupted, then due)
    Completion completion = std::move(it->second.completion);
    running_.erase(it);
    if (completion) completion(finished);
}

}  // namespace kavri::platform
