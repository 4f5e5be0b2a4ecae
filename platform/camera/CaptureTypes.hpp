#pragma once

#include <cstdint>
#include <string>

namespace kavri::platform {

enum class MediaType { video, audio };
enum class CaptureDevicePosition { unspecified, back, front };
enum class CaptureDeviceType { builtInWideAngleCamera };
enum class AuthorizationStatus { notDetermined, restricted, denied, authorized };
enum class FocusMode { locked, autoFocus, continuousAutoFocus };
enum class TorchMode { off, on };
enum class VideoOrientation { portrait, portraitUpsideDown, landscapeRight, landscapeLeft };
enum class VideoStabilizationMode { off, standard, cinematic, automatic };
enum class SessionPreset { high, photo };
enum class VideoGravity { resizeAspect, resizeAspectFill, resize };

/// An error of the camera layer: a domain, a code and a text for logs.
struct CaptureError {
    std::string domain;
    int code = 0;
    std::string message;

    static constexpr const char* kDomain = "CaptureErrorDomain";
    static constexpr int kApplicationIsNotAuthorized = 1;
    static constexpr int kDeviceIsNotAvailable = 2;
    static constexpr int kConfigurationLockFailed = 3;

    std::string description() const { return domain + " " + std::to_string(code) + ": " + message; }
    bool operator==(const CaptureError&) const = default;
};

/// Dimensions of a video format in pixels (the sensor's landscape orientation: width is the
/// long side).
struct VideoDimensions {
    int32_t width = 0;
    int32_t height = 0;
    bool operator==(const VideoDimensions&) const = default;
};

}  // namespace kavri::platform
