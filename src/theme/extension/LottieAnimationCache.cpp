#include "theme/extension/LottieAnimationCache.hpp"

namespace kavri {

LottieAnimationCache& LottieAnimationCache::shared() {
    static LottieAnimationCache cache(100);
    return cache;
}

std::shared_ptr<const std::string> LottieAnimationCache::document(const std::string& key) {
    auto found = entries_.find(key);
    if (found == entries_.end()) return nullptr;
    recency_.splice(recency_.begin(), recency_, found->second.position);
    return found->second.document;
}

void LottieAnimationCache::setDocument(const std::string& key, std::shared_ptr<const std::string> document) {
    if (auto found = entries_.find(key); found != entries_.end()) {
        found->second.document = std::move(document);
        recency_.splice(recency_.begin(), recency_, found->second.position);
        return;
    }
    recency_.push_front(key);
    entries_.emplace(key, Entry{std::move(document), recency_.begin()});
    while (entries_.size() > capacity_) {
        entries_.erase(recency_.back());
        recency_.pop_back();
    }
}

void LottieAnimationCache::clearCache() {
    entries_.clear();
    recency_.clear();
}

}  // namespace kavri
