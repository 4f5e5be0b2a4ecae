#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "FakeCaptureService.hpp"
#include "WireBytes.hpp"
#include "basics/KavriImage.hpp"
#include "platform/camera/SyntheticFaceScene.hpp"
#include "platform/media/FrameConversion.hpp"
#include "platform/media/PixelBuffer.hpp"
#include "services/system/KavriCaptureService.hpp"

namespace kavri::test {

/// One full-colour '420f' camera frame of the synthetic face at `width` × `height`.
inline std::shared_ptr<KavriImage> faceFrame(uint64_t identifier, int width = 480, int height = 640) {
    platform::SyntheticFaceScene scene;
    const auto bgr = scene.renderFrame(identifier, cv::Size(width, height));
    return std::make_shared<KavriImage>(
        platform::FrameConversion::pixelBufferFromBGR(bgr, platform::PixelFormat::k420YpCbCr8BiPlanarFullRange),
        KavriImage::ImageFormat::full, identifier, false, nullptr);
}

/// A reply frame of `command` moving on to `next`, with `data` as its payload map when given.
inline std::vector<uint8_t> stepReply(std::string_view command, std::string_view next,
                                      std::optional<wire::Bytes> data = std::nullopt, int id = 7) {
    using namespace wire;
    Bytes out = map(data ? 6 : 5) + kv("id", fixint(id)) + kv("command", str(command)) + kv("version", str("2.10.0")) +
                kv("token", str("SESSION")) + kv("next_state", str(next));
    if (data) out = out + kv("data", *data);
    return out;
}

/// A verdict payload {"result": result}, with the server's text when given.
inline wire::Bytes verdictPayload(bool result, std::optional<std::string> message = std::nullopt) {
    using namespace wire;
    if (!message) return map(1) + kv("result", boolean(result));
    return map(2) + kv("result", boolean(result)) + kv("message", str(*message));
}

}  // namespace kavri::test
