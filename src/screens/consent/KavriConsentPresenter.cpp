/*
 * Builds the consent entry from the text service and flips its agreement flag. The presenter holds
 * its view only weakly, so it never keeps the screen alive.
 */
#include "screens/consent/KavriConsentPresenter.hpp"

#include <utility>

#include "theme/KavriTextService.hpp"

namespace kavri {

KavriConsentPresenter::KavriConsentPresenter(std::weak_ptr<KavriConsentView> view)
    : entry(std::make_shared<KavriConsentEntry>()), view(std::move(view)) {
    configure();
}

void KavriConsentPresenter::configure() {
    using Keys = KavriTextService::Keys;
    const auto& texts = KavriTextService::shared();
    // The new entry is built aside and then swapped in whole, so calling configure again replaces
    // the links and clears the tick instead of adding duplicates.
    auto fresh = std::make_shared<KavriConsentEntry>();
    fresh->addLink(texts.text(Keys::kavri_platform_consent_v2_privacyPolicy),
                   texts.text(Keys::kavri_platform_consent_privacyPolicy_link));
    fresh->addLink(texts.text(Keys::kavri_platform_consent_v2_terms),
                   texts.text(Keys::kavri_platform_consent_terms_link));
    entry = std::move(fresh);
}

void KavriConsentPresenter::toggle() {
    entry->checked = !entry->checked;
    // If the view is already gone, the flag still flips but no update is sent.
    if (auto screen = view.lock()) screen->update();
}

}  // namespace kavri
