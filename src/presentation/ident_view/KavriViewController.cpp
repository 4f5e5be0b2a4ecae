/*
 * A white screen whose content is driven by an overlay presenter. viewDidLoad hands the root view
 * to the presenter, and the destructor shuts the presenter down.
 */
#include "presentation/ident_view/KavriViewController.hpp"

#include "platform/ui/Color.hpp"
#include "presentation/ident_view/KavriOverlayMultiPresenter.hpp"

namespace kavri {

KavriViewController::KavriViewController() : KavriViewController(KavriOverlayMultiPresenter::make()) {}

KavriViewController::KavriViewController(std::shared_ptr<KavriOverlayMultiPresenter> presenter)
    : presenter(std::move(presenter)) {}

KavriViewController::~KavriViewController() {
    // The presenter is told to shut down while this controller still holds it.
    presenter->shutdown();
}

void KavriViewController::viewDidLoad() {
    platform::ViewController::viewDidLoad();
    view()->setBackgroundColor(platform::Color::whiteColor());
    presenter->configure(view());
}

}  // namespace kavri
