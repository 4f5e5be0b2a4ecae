#include "platform/camera/CaptureSession.hpp"

#include <algorithm>

#include "platform/camera/CapturePhotoOutput.hpp"
#include "platform/camera/CaptureVideoDataOutput.hpp"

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
    std::lock_guard lock(mutex_);
    inputs_.push_back(input);
}

void CaptureSession::removeInput(const std::shared_ptr<CaptureDeviceInput>& input) {
    std::lock_guard lock(mutex_);
    const auto kept = std::remove(inputs_.begin(), inputs_.end(), input);
    if (kept == inputs_.end()) return;
    inputs_.erase(kept, inputs_.end());
    // The picture came from the removed camera: shown for the next one (mirrored, for the front
    // camera) it would flash the old view on the new screen.
    latestFrame_.reset();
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

void CaptureSession::beginConfiguration() {}

void CaptureSession::commitConfiguration() {
    ++configurations_;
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
    scheduleTick(generation, first);
}

void CaptureSession::stopRunning() {
    std::lock_guard lock(mutex_);
    if (!running_) return;
    running_ = false;
    ++generation_;
    if (clock_ && scheduledId_) clock_->cancel(scheduledId_);
    scheduledId_ = 0;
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
        if (!self->tickPending_.exchange(true)) {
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
    std::vector<std::shared_ptr<CaptureVideoDataOutput>> videoOutputs;
    std::shared_ptr<CaptureDevice> device;
    TimePoint now;
    {
        std::lock_guard lock(mutex_);
        if (!running_ || generation != generation_ || inputs_.empty()) return;
        device = inputs_.front()->device();
        for (const auto& output : outputs_) {
            if (auto video = std::dynamic_pointer_cast<CaptureVideoDataOutput>(output)) videoOutputs.push_back(video);
        }
        now = clock_->now();
    }
    auto source = device->frameSource();
    const uint64_t index = frames_++;
    if (!source) return;
    std::shared_ptr<PixelBuffer> delivered;
    for (const auto& output : videoOutputs) {
        const auto dimensions = deliveredDimensions(device->activeFormatDimensions(), *output->connection());
        cv::Mat frame = source->renderFrame(index, cv::Size(dimensions.width, dimensions.height));
        if (frame.empty()) continue;
        if (auto buffer = output->deliver(frame, now); buffer && !delivered) delivered = std::move(buffer);
    }
    if (!delivered) return;
    std::lock_guard lock(mutex_);
    // A frame of a camera removed meanwhile is not the session's picture any more.
    if (inputs_.empty() || inputs_.front()->device() != device) return;
    latestFrame_ = std::move(delivered);
}

}  // namespace kavri::platform
