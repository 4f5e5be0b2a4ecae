#pragma once

#include <memory>
#include <string>

#include "platform/facetec/FaceTecCustomization.hpp"
#include "platform/facetec/FaceTecFaceScanProcessorDelegate.hpp"
#include "platform/facetec/FaceTecSessionScript.hpp"
#include "platform/ui/ImageView.hpp"
#include "platform/ui/Label.hpp"
#include "platform/ui/ViewController.hpp"

namespace kavri::platform {

/// The face-liveness session screen, made by FaceTecSDK::createSessionVC. Presented full screen;
/// once it has appeared it plays its script against the processor (see FaceTecSessionScript),
/// then dismisses itself and calls the processor's onFaceTecSDKCompletelyDone() after the
/// dismissal. It holds the processor until then. Main thread only.
class FaceTecSessionViewController : public ViewController {
public:
    FaceTecSessionViewController(std::shared_ptr<FaceTecFaceScanProcessorDelegate> processor,
                                 FaceTecSessionScript script, FaceTecCustomization customization, bool initialized);

    /// The camera picture under a frame with an oval hole for the face, and the header text
    /// above the oval, inside the safe area.
    void loadView() override;
    void viewDidAppear(bool animated) override;

    /// Where the oval lies on a screen of `bounds` with `safeArea`.
    static Rect ovalRect(const Rect& bounds, const EdgeInsets& safeArea);
    /// The label that shows the header text (none before the view is loaded).
    const std::shared_ptr<Label>& headerLabel() const { return header_; }

    /// The header text the screen shows for the step it is in.
    std::string headerText() const;
    /// Scans handed over so far (completed and cancelled ones).
    int scansHandedOver() const { return scansHandedOver_; }
    bool isFinished() const { return finished_; }

private:
    static constexpr double kHeaderInset = 20;
    /// Room above the oval for a header of two lines.
    static constexpr double kHeaderSpace = 110;
    /// Height over width of the oval.
    static constexpr double kOvalAspect = 1.3;

    class ScanCallback;
    enum class Answer { succeed, retry, cancel };

    void scheduleStep(size_t index);
    void runStep(size_t index);
    void handOver(size_t index, std::shared_ptr<const FaceTecSessionResult> result);
    void answered(const ScanCallback* callback, Answer answer);
    void setHeader(const std::string& key);
    void finish();

    std::shared_ptr<FaceTecFaceScanProcessorDelegate> processor_;
    const FaceTecSessionScript script_;
    const FaceTecCustomization customization_;
    const bool initialized_;
    std::shared_ptr<ImageView> camera_;
    std::shared_ptr<Label> header_;
    std::string headerKey_ = "kavri_facetec_ready_header";
    /// The callback of the scan the session waits on; answers of any other are ignored.
    std::shared_ptr<ScanCallback> awaiting_;
    size_t awaitingStep_ = 0;
    int scansHandedOver_ = 0;
    bool started_ = false;
    bool finished_ = false;
};

}  // namespace kavri::platform
