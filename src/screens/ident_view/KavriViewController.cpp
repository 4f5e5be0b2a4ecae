/*
 * Ties the overlay presenter to the screen's life. Loading puts the camera preview beneath
 * everything in the white root view and passes both to the presenter. Destruction shuts the
 * presenter down even if the view never loaded.
 */
#include "screens/ident_view/KavriViewController.hpp"

#include "platform/ui/Color.hpp"
#include "screens/ident_view/KavriOverlayMultiPresenter.hpp"

namespace kavri {

KavriViewController::KavriViewController() : KavriViewController(KavriOverlayMultiPresenter::make()) {}

KavriViewController::KavriViewController(std::shared_ptr<KavriOverlayMultiPresenter> presenter)
    : presenter(std::move(presenter)) {}

KavriViewController::~KavriViewController() {
    presenter->shutdown();
}

void KavriViewController::viewDidLoad() {
    platform::ViewController::viewDidLoad();
    const auto& root = view();
    root->setBackgroundColor(platform::Color::whiteColor());
    cameraPreview_ = std::make_shared<platform::CameraPreviewView>(root->bounds());
    cameraPreview_->autoresizingMask = platform::flexibleWidth | platform::flexibleHeight;
    // Index 0 keeps the preview under every overlay the presenter adds later.
    root->insertSubview(cameraPreview_, 0);
    presenter->configure(root, cameraPreview_->previewSurface());
}

}  // namespace kavri
