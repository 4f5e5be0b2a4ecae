#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/camera/CaptureOutput.hpp"

namespace kavri::platform {

class CapturePhotoOutput;

/// Settings of one still; JPEG is the only codec of this layer.
struct CapturePhotoSettings {
    enum class Codec { jpeg };
    Codec codec = Codec::jpeg;
    /// JPEG quality of the encoded still, 0 to 1.
    double quality = 0.9;
};

/// One captured still: its encoded data.
class CapturePhoto {
public:
    explicit CapturePhoto(std::vector<uint8_t> jpeg) : jpeg_(std::move(jpeg)) {}
    const std::vector<uint8_t>& fileDataRepresentation() const { return jpeg_; }

private:
    std::vector<uint8_t> jpeg_;
};

/// Told of each finished still, on a background thread.
class CapturePhotoCaptureDelegate {
public:
    virtual ~CapturePhotoCaptureDelegate() = default;
    /// `photo` is nullptr when the still could not be taken; `error` then says why.
    virtual void photoOutputDidFinishProcessing(CapturePhotoOutput& output, const std::shared_ptr<CapturePhoto>& photo,
                                                const std::optional<CaptureError>& error) = 0;
};

/// Takes stills from the session's camera at the active format's full size.
class CapturePhotoOutput : public CaptureOutput {
public:
    static std::shared_ptr<CapturePhotoOutput> make() {
        return std::shared_ptr<CapturePhotoOutput>(new CapturePhotoOutput());
    }

    void setPreparedPhotoSettings(std::vector<CapturePhotoSettings> settings);
    std::vector<CapturePhotoSettings> preparedPhotoSettings() const;

    /// Renders one still on a background queue and tells `delegate` (held until it is told).
    void capturePhoto(const CapturePhotoSettings& settings, std::shared_ptr<CapturePhotoCaptureDelegate> delegate);
    int captureRequestCount() const { return requests_.load(); }

private:
    friend class CaptureSession;
    CapturePhotoOutput() = default;
    void attach(std::weak_ptr<CaptureSession> session);

    mutable std::mutex mutex_;
    std::vector<CapturePhotoSettings> prepared_;
    std::weak_ptr<CaptureSession> session_;
    std::atomic<int> requests_{0};
};

}  // namespace kavri::platform
