#include "platform/camera/CaptureSession.hpp"

#include <algorithm>

#include "platform/camera/CapturePhotoOutput.hpp"
#include "platform/camera/CaptureVideoDataOutput.hpp"
#include "platform/camera/LiveCameraSource.hpp"
#include "platform/camera/MediaFileSource.hpp"

namespace kavri::platform {

namespace {
std::atomic<bool> sessionsAcceptInputs{true};
}

std::shared_ptr<CaptureSession> CaptureSession::make() {
    return std::shared_ptr<CaptureSession>(new CaptureSession());
}

CaptureSession::~CaptureSession() {
    std::lock_guard lock(mutex_);
    if (clock_ && scheduledId_) clock_->cancel(scheduledId_);
    if (liveCamera_) liveCamera_->unsubscribe(liveToken_);
}

void CaptureSession::setAcceptsInputs(bool accepts) {
    sessionsAcceptInputs = accepts;
}

SessionPreset CaptureSession::sessionPreset() const {
    std::lock_guard lock(mutex_);
    return preset_;
}

void CaptureSession::setSessionPreset(SessionPreset preset) {
    std::lock_guard lock(mutex_);
    preset_ = preset;
}

bool CaptureSession::canAddInput(const std::shared_ptr<CaptureDeviceInput>& input) const {
    std::lock_guard lock(mutex_);
    return input && sessionsAcceptInputs && inputs_.empty();
}

void CaptureSession::addInput(const std::shared_ptr<CaptureDeviceInput>& input) {
    if (!canAddInput(input)) return;
    {
        std::lock_guard lock(mutex_);
        inputs_.push_back(input);
    }
    followLiveCamera();
}

void CaptureSession::removeInput(const std::shared_ptr<CaptureDeviceInput>& input) {
    {
        std::lock_guard lock(mutex_);
        const auto kept = std::remove(inputs_.begin(), inputs_.end(), input);
        if (kept == inputs_.end()) return;
        inputs_.erase(kept, inputs_.end());
        // The picture came from the removed camera: shown for the next one (mirrored, for the
        // front camera) it would flash the old view on the new screen.
        latestFrame_.reset();
    }
    followLiveCamera();
}

std::vector<std::shared_ptr<CaptureDeviceInput>> CaptureSession::inputs() const {
    std::lock_guard lock(mutex_);
    return inputs_;
}

bool CaptureSession::canAddOutput(const std::shared_ptr<CaptureOutput>& output) const {
    std::lock_guard lock(mutex_);
    return output && std::find(outputs_.begin(), outputs_.end(), output) == outputs_.end();
}

void CaptureSession::addOutput(const std::shared_ptr<CaptureOutput>& output) {
    if (!canAddOutput(output)) return;
    if (auto photo = std::dynamic_pointer_cast<CapturePhotoOutput>(output)) photo->attach(weak_from_this());
    std::lock_guard lock(mutex_);
    outputs_.push_back(output);
}

void CaptureSession::removeOutput(const std::shared_ptr<CaptureOutput>& output) {
    if (auto photo = std::dynamic_pointer_cast<CapturePhotoOutput>(output)) photo->attach({});
    std::lock_guard lock(mutex_);
    outputs_.erase(std::remove(outputs_.begin(), outputs_.end(), output), outputs_.end());
}

std::vector<std::shared_ptr<CaptureOutput>> CaptureSession::outputs() const {
    std::lock_guard lock(mutex_);
    return outputs_;
}

void CaptureSession::beginConfiguration() {
    std::lock_guard lock(mutex_);
    ++configurationDepth_;
}

void CaptureSession::commitConfiguration() {
    {
        std::lock_guard lock(mutex_);
        if (configurationDepth_ > 0) --configurationDepth_;
    }
    ++configurations_;
    followLiveCamera();
}

void CaptureSession::startRunning() {
    uint64_t generation;
    TimePoint first;
    {
        std::lock_guard lock(mutex_);
        if (running_) return;
        running_ = true;
        generation = ++generation_;
        clock_ = currentClockShared();
        first = clock_->now() + kFrameInterval;
    }
    followLiveCamera();
    scheduleTick(generation, first);
}

void CaptureSession::stopRunning() {
    {
        std::lock_guard lock(mutex_);
        if (!running_) return;
        running_ = false;
        ++generation_;
        if (clock_ && scheduledId_) clock_->cancel(scheduledId_);
        scheduledId_ = 0;
    }
    followLiveCamera();
    // No frames come while stopped: the outputs' spare buffers go back to the system.
    for (const auto& output : outputs()) {
        if (auto video = std::dynamic_pointer_cast<CaptureVideoDataOutput>(output)) video->releaseUnusedBuffers();
    }
}

void CaptureSession::followLiveCamera() {
    std::shared_ptr<LiveCameraSource> wanted;
    std::shared_ptr<LiveCameraSource> previous;
    uint64_t previousToken = 0;
    {
        std::lock_guard lock(mutex_);
        if (configurationDepth_ > 0) return;
        if (running_ && !inputs_.empty()) {
            wanted = std::dynamic_pointer_cast<LiveCameraSource>(inputs_.front()->device()->frameSource());
        }
        if (wanted == liveCamera_) return;
        previous = std::exchange(liveCamera_, wanted);
        previousToken = std::exchange(liveToken_, 0);
    }
    // Outside the mutex: subscribing may wait for the camera's reader, whose thread calls back
    // into the session.
    if (wanted) {
        std::weak_ptr<CaptureSession> weak = weak_from_this();
        const uint64_t token = wanted->subscribe([weak] {
            if (auto self = weak.lock()) self->liveFrameArrived();
        });
        std::lock_guard lock(mutex_);
        liveToken_ = token;
    }
    if (previous) previous->unsubscribe(previousToken);
}

void CaptureSession::liveFrameArrived() {
    uint64_t generation;
    {
        std::lock_guard lock(mutex_);
        if (!running_ || !liveCamera_) return;
        generation = generation_;
    }
    if (tickPending_.exchange(true)) return;  // the frame queue takes the newest frame when it gets to it
    std::weak_ptr<CaptureSession> weak = weak_from_this();
    frameQueue_->async([weak, generation] {
        if (auto session = weak.lock()) session->deliverLiveFrame(generation);
    });
}

bool CaptureSession::isRunning() const {
    std::lock_guard lock(mutex_);
    return running_;
}

void CaptureSession::scheduleTick(uint64_t generation, TimePoint deadline) {
    std::lock_guard lock(mutex_);
    if (!running_ || generation != generation_) return;
    std::weak_ptr<CaptureSession> weak = weak_from_this();
    scheduledId_ = clock_->schedule(deadline, [weak, generation, deadline, clock = clock_] {
        auto self = weak.lock();
        if (!self) return;
        // Keeps a steady cadence; frames the clock skipped (a late timer) are not made up.
        TimePoint next = deadline + kFrameInterval;
        const TimePoint now = clock->now();
        while (next <= now) next += kFrameInterval;
        bool live;
        {
            std::lock_guard lock(self->mutex_);
            live = self->liveCamera_ != nullptr;
        }
        // A live camera delivers at its own pace; the clock only keeps the cadence for a source
        // that takes its place.
        if (!live && !self->tickPending_.exchange(true)) {
            self->frameQueue_->async([weak, generation] {
                if (auto session = weak.lock()) {
                    session->tick(generation);
                    session->tickPending_ = false;
                }
            });
        }
        self->scheduleTick(generation, next);
    });
}

std::shared_ptr<CaptureDevice> CaptureSession::currentDevice() const {
    std::lock_guard lock(mutex_);
    return inputs_.empty() ? nullptr : inputs_.front()->device();
}

std::shared_ptr<PixelBuffer> CaptureSession::latestFrame() const {
    std::lock_guard lock(mutex_);
    return latestFrame_;
}

cv::Mat CaptureSession::renderCurrentView(cv::Size size) {
    auto device = currentDevice();
    auto source = device ? device->frameSource() : nullptr;
    if (!source) return {};
    return source->renderFrame(frames_.load(), size);
}

void CaptureSession::tick(uint64_t generation) {
    std::shared_ptr<CaptureDevice> device;
    TimePoint now;
    {
        std::lock_guard lock(mutex_);
        if (!running_ || generation != generation_ || inputs_.empty()) return;
        device = inputs_.front()->device();
        now = clock_->now();
    }
    auto source = device->frameSource();
    const uint64_t index = frames_++;
    if (!source) return;
    deliver(*device, now, [&](cv::Size size) { return source->renderFrame(index, size); });
}

void CaptureSession::deliverLiveFrame(uint64_t generation) {
    std::shared_ptr<CaptureDevice> device;
    std::shared_ptr<LiveCameraSource> camera;
    TimePoint now;
    {
        std::lock_guard lock(mutex_);
        if (!running_ || generation != generation_ || inputs_.empty() || !liveCamera_) {
            tickPending_ = false;
            return;
        }
        device = inputs_.front()->device();
        camera = liveCamera_;
        now = clock_->now();
    }
    auto frame = camera->newestFrame();
    if (frame && (camera != deliveredCamera_ || frame->number > deliveredNumber_)) {
        deliveredCamera_ = camera;
        deliveredNumber_ = frame->number;
        ++frames_;
        // Presented when it was read, not when this queue got to it.
        const auto waited = std::chrono::duration_cast<Duration>(std::chrono::steady_clock::now() - frame->readAt);
        deliver(*device, now - waited, [&](cv::Size size) { return MediaFileSource::fill(frame->picture, size); });
    }
    tickPending_ = false;
    // A frame that came while this one was delivered was not queued: take it now.
    if (camera->newestFrameNumber() > deliveredNumber_) liveFrameArrived();
}

void CaptureSession::deliver(const CaptureDevice& device, TimePoint presentationTime,
                             const std::function<cv::Mat(cv::Size)>& render) {
    std::vector<std::shared_ptr<CaptureVideoDataOutput>> videoOutputs;
    {
        std::lock_guard lock(mutex_);
        for (const auto& output : outputs_) {
            if (auto video = std::dynamic_pointer_cast<CaptureVideoDataOutput>(output)) videoOutputs.push_back(video);
        }
    }
    std::shared_ptr<PixelBuffer> delivered;
    // The first output's picture when no output delivered it (its delegate still busy with the
    // frame before), and that output.
    cv::Mat undelivered;
    std::shared_ptr<CaptureVideoDataOutput> undeliveredOutput;
    for (const auto& output : videoOutputs) {
        const auto dimensions = deliveredDimensions(device.activeFormatDimensions(), *output->connection());
        cv::Mat frame = render(cv::Size(dimensions.width, dimensions.height));
        if (frame.empty()) continue;
        if (auto buffer = output->deliver(frame, presentationTime)) {
            if (!delivered) delivered = std::move(buffer);
        } else if (undelivered.empty()) {
            undelivered = std::move(frame);
            undeliveredOutput = output;
        }
    }
    // The preview shows every frame the camera gives, whether or not a delegate took it: one that
    // is busy with its frames must not leave the person looking at an older picture.
    if (!delivered && undeliveredOutput) delivered = undeliveredOutput->pixelBufferOf(undelivered);
    if (!delivered) return;
    std::lock_guard lock(mutex_);
    // A frame of a camera removed meanwhile is not the session's picture any more.
    if (inputs_.empty() || inputs_.front()->device().get() != &device) return;
    latestFrame_ = std::move(delivered);
}

}  // namespace kavri::platform
