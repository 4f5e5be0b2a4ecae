#pragma once

#include <cstddef>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/LottieAnimation.hpp"

namespace kavri {

/// The process-wide cache of parsed animations that every animation load goes through, by key (a
/// bundle animation's name with the bundle's, a URL's absolute text), least recently used entries dropped
/// beyond the capacity; and the fetches of URLs in flight, so that a source is fetched once
/// however many loads ask for it meanwhile. A cached animation is shared by every view that shows
/// it: a view changes colours or layers only on its own copy (AnimationView::ownedAnimation).
/// Main queue only.
class LottieAnimationCache {
public:
    using Completion = std::function<void(std::shared_ptr<platform::LottieAnimation>)>;

    explicit LottieAnimationCache(size_t capacity) : capacity_(capacity) {}
    static LottieAnimationCache& shared();

    /// The animation under `key`, made the most recently used; none when absent.
    std::shared_ptr<platform::LottieAnimation> animation(const std::string& key);
    void setAnimation(const std::string& key, std::shared_ptr<platform::LottieAnimation> animation);
    /// Drops every entry and its recency. Fetches in flight still complete their loads but no
    /// longer fill the cache, and a later load of their key fetches anew.
    void clearCache();
    size_t count() const { return entries_.size(); }
    bool contains(const std::string& key) const { return entries_.contains(key); }

    /// One fetch in flight and the completions waiting for it.
    struct Fetch {
        std::string key;
        std::vector<Completion> completions;
    };
    /// Adds `completion` (which may be empty) to the fetch of `key` in flight and returns none;
    /// when there is none, starts one and returns it: the caller fetches and hands the result to
    /// finishFetch().
    std::shared_ptr<Fetch> joinFetch(const std::string& key, Completion completion);
    /// Ends `fetch`: caches the animation, if any, unless the cache was cleared since the fetch
    /// began, then calls every completion that joined it, in order.
    void finishFetch(const std::shared_ptr<Fetch>& fetch, std::shared_ptr<platform::LottieAnimation> animation);
    size_t fetchesInFlight() const { return fetches_.size(); }

private:
    using Recency = std::list<std::string>;
    struct Entry {
        std::shared_ptr<platform::LottieAnimation> animation;
        Recency::iterator position;
    };
    size_t capacity_;
    Recency recency_;  // most recently used first
    std::map<std::string, Entry> entries_;
    std::map<std::string, std::shared_ptr<Fetch>> fetches_;
};

}  // namespace kavri
