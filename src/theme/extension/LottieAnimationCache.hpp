#pragma once

#include <cstddef>
#include <list>
#include <map>
#include <memory>
#include <string>

namespace kavri {

/// The process-wide cache of animation documents that every animation load goes through:
/// parsed documents by key (a bundle animation's file path, a URL's absolute text), least
/// recently used entries dropped beyond the capacity. It keeps the document text rather than a
/// player animation, so that each load gets its own animation whose colours can be changed
/// without touching another view's. Main queue only.
class LottieAnimationCache {
public:
    explicit LottieAnimationCache(size_t capacity) : capacity_(capacity) {}
    static LottieAnimationCache& shared();

    /// The document under `key`, made the most recently used; none when absent.
    std::shared_ptr<const std::string> document(const std::string& key);
    void setDocument(const std::string& key, std::shared_ptr<const std::string> document);
    /// Drops every entry and its recency.
    void clearCache();
    size_t count() const { return entries_.size(); }
    bool contains(const std::string& key) const { return entries_.contains(key); }

private:
    using Recency = std::list<std::string>;
    struct Entry {
        std::shared_ptr<const std::string> document;
        Recency::iterator position;
    };
    size_t capacity_;
    Recency recency_;  // most recently used first
    std::map<std::string, Entry> entries_;
};

}  // namespace kavri
