#pragma once

#include <memory>

#include "platform/foundation/Object.hpp"
#include "screens/consent/KavriConsentEntry.hpp"

namespace kavri {

/// The consent screen as its presenter sees it: told after every change of the agreement.
class KavriConsentView {
public:
    virtual ~KavriConsentView() = default;
    virtual void update() = 0;
};

/// Fills the consent entry from the server's texts and flips the agreement for the screen. The
/// links are fixed: index 0 is the privacy policy, index 1 the terms (the screen's link
/// analytics rely on the order). Main queue only.
class KavriConsentPresenter : public platform::Object {
public:
    /// Keeps the view weakly and builds the entry, unticked.
    explicit KavriConsentPresenter(std::weak_ptr<KavriConsentView> view);

    /// A fresh, unticked entry with the privacy-policy and terms links from the current texts.
    void configure();
    /// Flips the agreement, then tells the view, if it still exists.
    void toggle();
    const std::shared_ptr<KavriConsentEntry>& getEntry() const { return entry; }
    bool isChecked() const { return entry->checked; }

private:
    std::shared_ptr<KavriConsentEntry> entry;
    std::weak_ptr<KavriConsentView> view;
};

}  // namespace kavri
