#pragma once

#include <algorithm>
#include <memory>
#include <semaphore>
#include <vector>

namespace kavri {

/// Something told of a new key value (a session state, a service state).
template <typename Key>
class Observer {
public:
    virtual ~Observer() = default;
    virtual void update(const Key& key) = 0;
};

/// A keyed observer list guarded by its own semaphore. Subclasses that change their key call
/// notifyObservers(), which tells every observer in registration order on the calling thread
/// while holding the semaphore: an observer therefore must not add or remove observers of the
/// same observable from inside update().
template <typename Key, typename ObserverType = Observer<Key>>
class Observable {
public:
    virtual ~Observable() = default;

    /// Appends `observer` unless that very object is already registered.
    void addObserver(const std::shared_ptr<ObserverType>& observer) {
        sync_.acquire();
        if (std::find(observers_.begin(), observers_.end(), observer) == observers_.end()) {
            observers_.push_back(observer);
        }
        sync_.release();
    }

    /// Removes `observer`'s entry; nothing when it is not registered.
    void removeObserver(const std::shared_ptr<ObserverType>& observer) { removeObserver(observer.get()); }

    /// Removes the entry of the object at `observer`, for an owner that has no shared
    /// reference to itself at hand (it may be on its way out).
    void removeObserver(const ObserverType* observer) {
        sync_.acquire();
        auto found = std::find_if(observers_.rbegin(), observers_.rend(),
                                  [observer](const auto& entry) { return entry.get() == observer; });
        if (found != observers_.rend()) observers_.erase(std::next(found).base());
        sync_.release();
    }

    /// Does nothing here; subclasses tell their observers through notifyObservers().
    virtual void notify(const Key&) {}

    std::vector<std::shared_ptr<ObserverType>> observers() const {
        sync_.acquire();
        auto copy = observers_;
        sync_.release();
        return copy;
    }

protected:
    void notifyObservers(const Key& key) {
        sync_.acquire();
        struct Release {
            std::binary_semaphore& sync;
            ~Release() { sync.release(); }
        } release{sync_};
        for (const auto& observer : observers_) observer->update(key);
    }

private:
    std::vector<std::shared_ptr<ObserverType>> observers_;
    mutable std::binary_semaphore sync_{1};
};

}  // namespace kavri
