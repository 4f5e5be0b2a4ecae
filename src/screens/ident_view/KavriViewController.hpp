#pragma once

#include <memory>

#include "platform/ui/CameraPreviewView.hpp"
#include "platform/ui/ImageView.hpp"
#include "platform/ui/ViewController.hpp"

namespace kavri {

class KavriOverlayMultiPresenter;

/// The identification screen: the camera preview and every overlay of the steps live in its
/// root view. It has no layout of its own; it owns the overlay engine, gives it the root view
/// once loaded and shuts it down when the screen goes away, whether or not it was ever shown.
/// Main thread only.
class KavriViewController : public platform::ViewController {
public:
    /// A screen with a presenter on the shared broker and orchestrator.
    KavriViewController();
    /// A screen with the given presenter (tests hand in one on a broker of their own).
    explicit KavriViewController(std::shared_ptr<KavriOverlayMultiPresenter> presenter);
    ~KavriViewController() override;

    /// White root view with the camera preview at its bottom, then the presenter takes the root
    /// view as the container of its overlays and starts the camera on the preview's surface.
    void viewDidLoad() override;
    platform::StatusBarStyle preferredStatusBarStyle() const override { return platform::StatusBarStyle::lightContent; }
    bool prefersStatusBarHidden() const override { return true; }

    const std::shared_ptr<KavriOverlayMultiPresenter>& overlayPresenter() const { return presenter; }
    /// The camera picture behind the overlays, made with the view; its surface lives as long as
    /// the screen, so the camera's set-up can finish on it whenever it does.
    const std::shared_ptr<platform::CameraPreviewView>& cameraPreview() const { return cameraPreview_; }

    std::shared_ptr<platform::ImageView> shotFull;
    std::shared_ptr<platform::ImageView> shotGrayscale;

private:
    const std::shared_ptr<KavriOverlayMultiPresenter> presenter;
    std::shared_ptr<platform::CameraPreviewView> cameraPreview_;
};

}  // namespace kavri
