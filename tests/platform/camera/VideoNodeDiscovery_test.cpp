/*
 * Tests VideoNodeDiscovery's describe, preferredSize and probe. describe is given a ScriptedNode
 * that answers each query from its own fields, so the choice of which nodes count as cameras and
 * the reading of name, sizes and controls are checked without hardware. probe runs on real paths
 * that either do not exist or are not video devices, and each case checks the Problem and message
 * it reports.
 */
#include "platform/camera/VideoNodeDiscovery.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <map>

namespace kavri::platform {
namespace {

// A node's scripted answers: capabilities, formats in order, frame sizes per format, controls.
struct ScriptedNode : VideoNodeQueries {
    uint32_t capabilities = 0;
    std::optional<uint32_t> deviceCaps;  // set: the driver fills device_caps
    std::string card = "Camera";
    std::vector<uint32_t> formats;
    std::map<uint32_t, std::vector<v4l2_frmsizeenum>> sizes;
    std::vector<uint32_t> controls;

    std::optional<v4l2_capability> capability() override {
        v4l2_capability answer{};
        // The copy is cut to the field's size and adds no NUL, so a card name as long as the field
        // fills it with no terminator.
        std::memcpy(answer.card, card.data(), std::min(card.size(), sizeof answer.card));
        const std::string bus = "usb-0000:00:14.0-8";  // the field after the card name
        // bus_info follows card, so a reader that looks for a NUL after an unterminated card name
        // would pick up this text too.
        std::memcpy(answer.bus_info, bus.data(), bus.size());
        // With deviceCaps unset, the flag stays clear and device_caps is 0, which is what the
        // older-driver case expects.
        answer.capabilities = capabilities | (deviceCaps ? V4L2_CAP_DEVICE_CAPS : 0);
        answer.device_caps = deviceCaps.value_or(0);
        return answer;
    }
    std::optional<v4l2_fmtdesc> format(uint32_t index) override {
        if (index >= formats.size()) return std::nullopt;
        v4l2_fmtdesc answer{};
        answer.index = index;
        answer.pixelformat = formats[index];
        return answer;
    }
    std::optional<v4l2_frmsizeenum> frameSize(uint32_t pixelFormat, uint32_t index) override {
        // operator[] adds an empty list for a format with no script, so its first index already
        // answers nullopt and enumeration ends with no sizes.
        const auto& list = sizes[pixelFormat];
        if (index >= list.size()) return std::nullopt;
        return list[index];
    }
    bool hasControl(uint32_t id) override { return std::find(controls.begin(), controls.end(), id) != controls.end(); }
};

v4l2_frmsizeenum discrete(uint32_t width, uint32_t height) {
    v4l2_frmsizeenum entry{};
    entry.type = V4L2_FRMSIZE_TYPE_DISCRETE;
    entry.discrete = {width, height};
    return entry;
}

v4l2_frmsizeenum stepwise(uint32_t minWidth, uint32_t minHeight, uint32_t maxWidth, uint32_t maxHeight) {
    v4l2_frmsizeenum entry{};
    entry.type = V4L2_FRMSIZE_TYPE_STEPWISE;
    // The fields follow v4l2_frmsize_stepwise's order: min_width, max_width, step_width,
    // min_height, max_height, step_height, with both steps 8.
    entry.stepwise = {minWidth, maxWidth, 8, minHeight, maxHeight, 8};
    return entry;
}

// A node needs both bits: the output case lacks capture, and the read/write case lacks streaming,
// and describe refuses both.
constexpr uint32_t kCaptureNode = V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_STREAMING;

TEST(VideoNodeDiscovery, ListsOnlyVideoCaptureNodes) {
    struct Case {
        const char* name;
        uint32_t capabilities;
        std::optional<uint32_t> deviceCaps;
        bool camera;
    };
    const Case cases[] = {
        {"a camera's capture node", kCaptureNode | V4L2_CAP_META_CAPTURE, kCaptureNode, true},
        // The device as a whole captures video; this node of it carries only metadata.
        {"the same camera's metadata node", kCaptureNode | V4L2_CAP_META_CAPTURE,
         V4L2_CAP_META_CAPTURE | V4L2_CAP_STREAMING, false},
        {"an older driver without node capabilities", kCaptureNode, std::nullopt, true},
        {"a video output", V4L2_CAP_VIDEO_OUTPUT | V4L2_CAP_STREAMING, V4L2_CAP_VIDEO_OUTPUT | V4L2_CAP_STREAMING,
         false},
        {"a capture node without streaming", V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_READWRITE,
         V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_READWRITE, false},
    };
    for (const auto& c : cases) {
        ScriptedNode node;
        node.capabilities = c.capabilities;
        node.deviceCaps = c.deviceCaps;
        node.formats = {V4L2_PIX_FMT_MJPEG};
        node.sizes[V4L2_PIX_FMT_MJPEG] = {discrete(640, 480)};
        // Each case offers one Motion-JPEG format with one size, so only the capability bits
        // decide the outcome.
        EXPECT_EQ(VideoNodeDiscovery::describe("/dev/video4", node).has_value(), c.camera) << c.name;
    }
    ScriptedNode formatless;
    formatless.deviceCaps = kCaptureNode;
    // A node that captures and streams is still no camera when it lists no format.
    EXPECT_FALSE(VideoNodeDiscovery::describe("/dev/video4", formatless)) << "a capture node without formats";
}

TEST(VideoNodeDiscovery, ReadsNameSizesAndControls) {
    ScriptedNode node;
    node.deviceCaps = kCaptureNode;
    node.card = "Integrated Camera: Integrated C";
    node.formats = {V4L2_PIX_FMT_YUYV, V4L2_PIX_FMT_MJPEG};
    node.sizes[V4L2_PIX_FMT_YUYV] = {discrete(640, 480)};
    // The list is unordered and holds 1280x720 twice. Motion-JPEG is the second format here, yet
    // its sizes are the ones taken, and YUYV's are ignored.
    node.sizes[V4L2_PIX_FMT_MJPEG] = {discrete(640, 480), discrete(1920, 1080), discrete(1280, 720),
                                      discrete(1280, 720), discrete(320, 240)};
    node.controls = {V4L2_CID_FOCUS_AUTO};
    auto described = VideoNodeDiscovery::describe("/dev/video0", node);
    ASSERT_TRUE(described);
    EXPECT_EQ(described->path, "/dev/video0");
    EXPECT_EQ(described->name, "Integrated Camera: Integrated C");
    EXPECT_TRUE(described->offersMjpeg);
    // Motion-JPEG's sizes, largest first, each once.
    EXPECT_EQ(described->sizes, (std::vector<VideoDimensions>{{1920, 1080}, {1280, 720}, {640, 480}, {320, 240}}));
    EXPECT_TRUE(described->hasAutoFocus);
    EXPECT_FALSE(described->hasTorch);

    // Without Motion-JPEG: the first format's sizes; a range gives its two ends. A card name that
    // fills its whole field has no terminating NUL.
    ScriptedNode raw;
    raw.deviceCaps = kCaptureNode;
    raw.card = std::string(32, 'n');
    raw.formats = {V4L2_PIX_FMT_YUYV, V4L2_PIX_FMT_NV12};
    // The range from 160x120 to 1280x960 gives only its two ends, largest first. NV12's 1920x1080
    // is left out because only the first format counts.
    raw.sizes[V4L2_PIX_FMT_YUYV] = {stepwise(160, 120, 1280, 960)};
    raw.sizes[V4L2_PIX_FMT_NV12] = {discrete(1920, 1080)};
    raw.controls = {V4L2_CID_FLASH_LED_MODE};
    described = VideoNodeDiscovery::describe("/dev/video2", raw);
    ASSERT_TRUE(described);
    EXPECT_EQ(described->name, std::string(32, 'n'));
    EXPECT_FALSE(described->offersMjpeg);
    EXPECT_EQ(described->sizes, (std::vector<VideoDimensions>{{1280, 960}, {160, 120}}));
    EXPECT_TRUE(described->hasTorch);
    EXPECT_FALSE(described->hasAutoFocus);
}

TEST(VideoNodeDiscovery, PrefersTheLargestSizeWithinFullHd) {
    struct Case {
        std::vector<VideoDimensions> sizes;
        VideoDimensions preferred;
    };
    // The first case has 3840x2160 above the limit, so 1920x1080 is chosen. The second takes
    // 1280x960 because 2592x1944 is too big. With an empty list the answer is 640x480.
    const Case cases[] = {
        {{{3840, 2160}, {1920, 1080}, {1280, 720}}, {1920, 1080}},
        {{{2592, 1944}, {1280, 960}, {640, 480}}, {1280, 960}},
        {{{4000, 3000}, {3840, 2160}}, {3840, 2160}},  // none fits: the smallest
        {{}, {640, 480}},
    };
    for (const auto& c : cases) {
        const auto preferred = VideoNodeDiscovery::preferredSize(c.sizes);
        EXPECT_EQ(preferred, c.preferred) << preferred.width << "x" << preferred.height;
    }
}

TEST(VideoNodeDiscovery, ProbeSaysWhyAPathIsNoCamera) {
    // A path that does not exist gives Problem::missing, with the path named in the message.
    auto missing = VideoNodeDiscovery::probe("/dev/video-that-is-not-there");
    EXPECT_FALSE(missing.node);
    EXPECT_EQ(missing.problem, VideoNodeDiscovery::Problem::missing);
    EXPECT_NE(missing.message.find("no such camera device: /dev/video-that-is-not-there"), std::string::npos);
    // A character device that does not answer V4L2's queries.
    auto null = VideoNodeDiscovery::probe("/dev/null");
    EXPECT_EQ(null.problem, VideoNodeDiscovery::Problem::notACamera);
    EXPECT_EQ(null.message, "/dev/null is no video capture device");
    // A regular file also gives notACamera, not missing, because the path exists.
    auto file = VideoNodeDiscovery::probe("/proc/version");
    EXPECT_EQ(file.problem, VideoNodeDiscovery::Problem::notACamera);
}

}  // namespace
}  // namespace kavri::platform
