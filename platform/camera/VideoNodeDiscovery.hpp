#pragma once

#include <linux/videodev2.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/camera/CaptureTypes.hpp"

namespace kavri::platform {

/// A camera's V4L2 video capture node as discovery finds it.
struct VideoNode {
    std::string path;
    /// The name the device reports (its card name).
    std::string name;
    /// The frame sizes of the format the node is read in, largest first: Motion-JPEG when the node
    /// offers it, else its first format (which the video input converts).
    std::vector<VideoDimensions> sizes;
    bool offersMjpeg = false;
    bool hasTorch = false;
    bool hasAutoFocus = false;
};

/// What one open node answers to V4L2's queries. The discovery asks through this so that its
/// reading of the answers can be tried without a device.
class VideoNodeQueries {
public:
    virtual ~VideoNodeQueries() = default;
    virtual std::optional<v4l2_capability> capability() = 0;
    /// The capture format at `index`; nothing past the last.
    virtual std::optional<v4l2_fmtdesc> format(uint32_t index) = 0;
    /// The frame size entry at `index` of a pixel format; nothing past the last.
    virtual std::optional<v4l2_frmsizeenum> frameSize(uint32_t pixelFormat, uint32_t index) = 0;
    /// True when the node has the control and it is not disabled.
    virtual bool hasControl(uint32_t id) = 0;
};

/// Finds the cameras among the /dev/video* nodes through V4L2's own queries (capabilities,
/// formats, frame sizes, controls). Only video capture nodes count: a camera's metadata node, a
/// video output or a codec is none.
class VideoNodeDiscovery {
public:
    /// Why a path gives no camera.
    enum class Problem { none, missing, notPermitted, notACamera, failed };
    struct Probe {
        std::optional<VideoNode> node;
        Problem problem = Problem::none;
        /// What went wrong, for the user; empty with a node.
        std::string message;
    };

    /// Every capture node in `directory`, in the order of their numbers.
    static std::vector<VideoNode> discover(const std::string& directory = "/dev");
    /// Opens one node and describes it.
    static Probe probe(const std::string& path);
    /// Reads a node's answers; nothing when it is no video capture node.
    static std::optional<VideoNode> describe(const std::string& path, VideoNodeQueries& queries);
    /// The size to read a node at: the largest of `sizes` within 1920 × 1080 (more costs decoding
    /// time on every frame and the tracker gains nothing), else the smallest; 640 × 480 when the
    /// node lists none.
    static VideoDimensions preferredSize(const std::vector<VideoDimensions>& sizes);
    /// Sets one control of a node (a camera's torch or its automatic focus); false when the node
    /// cannot be opened or refuses.
    static bool setControl(const std::string& path, uint32_t id, int32_t value);
};

}  // namespace kavri::platform
