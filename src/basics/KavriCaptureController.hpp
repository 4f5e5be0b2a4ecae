#pragma once

#include <atomic>
#include <memory>
#include <set>

#include "basics/KavriBaseCaptureController.hpp"
#include "platform/camera/CaptureVideoDataOutput.hpp"

namespace kavri {

/// A deep copy of a pixel buffer (same size, format and attachments; rows copied one by one, so
/// buffers with different row strides copy correctly); nullptr when the copy cannot be made.
std::shared_ptr<platform::PixelBuffer> copy(platform::PixelBuffer& source);

/// The video-frame controller: for every camera frame it lets through, it deep-copies the frame
/// and hands its delegate a full-colour and then a grayscale KavriImage over that one copy, with
/// one identifier. Frames are dropped while the camera adjusts its focus unless the focus check is
/// ignored. Frames arrive one at a time on the serial queue "SampleBuffer"; late frames are
/// discarded by the output.
class KavriCaptureController : public KavriBaseCaptureController,
                               public platform::CaptureVideoDataOutputSampleBufferDelegate {
public:
    static std::shared_ptr<KavriCaptureController> make();

    bool debugFPSCounting() const { return debugFPSCounting_.load(); }
    void setDebugFPSCounting(bool counting) { debugFPSCounting_ = counting; }

    bool startCapture(const PreviewView& withPreviewOn) override;
    std::optional<KavriCaptureError> configureMediaOutput() override;

    void captureOutput(platform::CaptureVideoDataOutput& output,
                       const std::shared_ptr<platform::SampleBuffer>& sampleBuffer,
                       platform::CaptureConnection& connection) override;

private:
    KavriCaptureController();
    void configureVideoOutput();
    void countNextFrame();

    const std::set<KavriImage::ImageFormat> formatsToCapture_{KavriImage::ImageFormat::full,
                                                              KavriImage::ImageFormat::grayscale};
    std::atomic<bool> debugFPSCounting_{false};
    std::atomic<double> fpsCounterStartTime_;
    std::atomic<double> fpsFrameCounter_{0};
};

}  // namespace kavri
