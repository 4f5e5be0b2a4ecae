/*
 * Keeps parsed animations in a map keyed by text, alongside a list ordered most recently used
 * first. Each entry stores its own list iterator, so a lookup or an overwrite moves the entry to
 * the front in constant time, and an insert beyond capacity evicts from the back. A second map
 * holds one Fetch per key in flight: joinFetch either queues a completion on it or creates it, and
 * finishFetch removes it, caches the result and runs the queued completions.
 */
#include "theme/extension/LottieAnimationCache.hpp"

namespace kavri {

LottieAnimationCache& LottieAnimationCache::shared() {
    // A function-local static, built on the first call with room for 100 entries and shared from
    // then on.
    static LottieAnimationCache cache(100);
    return cache;
}

std::shared_ptr<platform::LottieAnimation> LottieAnimationCache::animation(const std::string& key) {
    auto found = entries_.find(key);
    if (found == entries_.end()) return nullptr;
    // splice relinks the node without invalidating the iterator stored in the entry, so `position`
    // stays valid.
    recency_.splice(recency_.begin(), recency_, found->second.position);
    return found->second.animation;
}

void LottieAnimationCache::setAnimation(const std::string& key, std::shared_ptr<platform::LottieAnimation> animation) {
    if (auto found = entries_.find(key); found != entries_.end()) {
        found->second.animation = std::move(animation);
        recency_.splice(recency_.begin(), recency_, found->second.position);
        return;
    }
    recency_.push_front(key);
    entries_.emplace(key, Entry{std::move(animation), recency_.begin()});
    while (entries_.size() > capacity_) {
        // The key is erased from the map before pop_back destroys the string it names. Example:
        // with capacity 100, a new key makes 101 entries and the back key is dropped.
        entries_.erase(recency_.back());
        recency_.pop_back();
    }
}

void LottieAnimationCache::clearCache() {
    entries_.clear();
    recency_.clear();
    fetches_.clear();
}

std::shared_ptr<LottieAnimationCache::Fetch> LottieAnimationCache::joinFetch(const std::string& key,
                                                                             Completion completion) {
    if (auto found = fetches_.find(key); found != fetches_.end()) {
        found->second->completions.push_back(std::move(completion));
        return nullptr;
    }
    auto fetch = std::make_shared<Fetch>(Fetch{key, {}});
    fetch->completions.push_back(std::move(completion));
    fetches_.emplace(key, fetch);
    return fetch;
}

void LottieAnimationCache::finishFetch(const std::shared_ptr<Fetch>& fetch,
                                       std::shared_ptr<platform::LottieAnimation> animation) {
    // A fetch that a clearCache() forgot belongs to an earlier session: its result is not kept.
    if (auto found = fetches_.find(fetch->key); found != fetches_.end() && found->second == fetch) {
        // Removed before any completion runs, so a completion that loads this key again starts a
        // fresh fetch instead of joining the finished one.
        fetches_.erase(found);
        if (animation) setAnimation(fetch->key, animation);
    }
    // Taken out first: a completion may load the same key again.
    const auto completions = std::move(fetch->completions);
    // Puts the moved-from vector into a known empty state.
    fetch->completions.clear();
    for (const auto& completion : completions) {
        if (completion) completion(animation);
    }
}

}  // namespace kavri
