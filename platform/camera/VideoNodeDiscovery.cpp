/*
 * Finds Video4Linux capture nodes and describes what each offers. discover() lists videoN entries
 * in a directory and hands each to probe(). probe() checks the path, opens it and runs describe()
 * through a DeviceQueries that asks the driver by ioctl. describe() reads its answers through the
 * VideoNodeQueries interface, so any implementation of that interface can feed it. preferredSize()
 * picks a capture size from the list, and setControl() writes one control on its own short-lived
 * descriptor.
 */
#include "platform/camera/VideoNodeDiscovery.hpp"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

namespace kavri::platform {

namespace {

// Enumerations stop here even if a driver keeps answering.
constexpr uint32_t kMaxEntries = 256;

// An ioctl interrupted by a signal is retried, so the signal does not turn into a failed query.
int retryingIoctl(int fd, unsigned long request, void* argument) {
    int result;
    do {
        result = ::ioctl(fd, request, argument);
    } while (result == -1 && errno == EINTR);
    return result;
}

// Each query fills the request's index and type, and returns nothing when the ioctl fails. For the
// enumerations, that failure is how the driver marks the end of the list. The descriptor is not
// owned here; probe() closes it.
class DeviceQueries : public VideoNodeQueries {
public:
    explicit DeviceQueries(int fd) : fd_(fd) {}
    std::optional<v4l2_capability> capability() override {
        v4l2_capability answer{};
        if (retryingIoctl(fd_, VIDIOC_QUERYCAP, &answer) != 0) return std::nullopt;
        return answer;
    }
    std::optional<v4l2_fmtdesc> format(uint32_t index) override {
        v4l2_fmtdesc answer{};
        answer.index = index;
        answer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        if (retryingIoctl(fd_, VIDIOC_ENUM_FMT, &answer) != 0) return std::nullopt;
        return answer;
    }
    std::optional<v4l2_frmsizeenum> frameSize(uint32_t pixelFormat, uint32_t index) override {
        v4l2_frmsizeenum answer{};
        answer.index = index;
        answer.pixel_format = pixelFormat;
        if (retryingIoctl(fd_, VIDIOC_ENUM_FRAMESIZES, &answer) != 0) return std::nullopt;
        return answer;
    }
    bool hasControl(uint32_t id) override {
        v4l2_queryctrl answer{};
        answer.id = id;
        // A control that exists but is flagged disabled counts as absent.
        return retryingIoctl(fd_, VIDIOC_QUERYCTRL, &answer) == 0 && !(answer.flags & V4L2_CTRL_FLAG_DISABLED);
    }

private:
    int fd_;
};

// A fixed-size text field of a V4L2 structure: terminated by NUL or by its end.
template <size_t N>
std::string fieldText(const uint8_t (&field)[N]) {
    // strnlen stops at N, so a field filled to its end without a NUL still gives at most N
    // characters.
    const auto* begin = reinterpret_cast<const char*>(field);
    return std::string(begin, strnlen(begin, N));
}

// Sizes are read until the driver stops answering. A stepwise or continuous entry is represented
// by its smallest and largest size, and enumeration stops after it.
std::vector<VideoDimensions> frameSizes(VideoNodeQueries& queries, uint32_t pixelFormat) {
    std::vector<VideoDimensions> sizes;
    for (uint32_t index = 0; index < kMaxEntries; ++index) {
        auto entry = queries.frameSize(pixelFormat, index);
        if (!entry) break;
        if (entry->type == V4L2_FRMSIZE_TYPE_DISCRETE) {
            sizes.push_back(
                {static_cast<int32_t>(entry->discrete.width), static_cast<int32_t>(entry->discrete.height)});
        } else {
            // A range: its two ends stand for it.
            sizes.push_back(
                {static_cast<int32_t>(entry->stepwise.min_width), static_cast<int32_t>(entry->stepwise.min_height)});
            sizes.push_back(
                {static_cast<int32_t>(entry->stepwise.max_width), static_cast<int32_t>(entry->stepwise.max_height)});
            break;
        }
    }
    // After sorting, equal sizes are adjacent, since equal area and width mean equal height, so
    // unique removes every duplicate. Example: 640x480, 1280x720, 1280x720, 800x600 becomes
    // 1280x720, 800x600, 640x480.
    std::erase_if(sizes, [](const VideoDimensions& size) { return size.width < 1 || size.height < 1; });
    const auto area = [](const VideoDimensions& size) { return int64_t{size.width} * size.height; };
    std::sort(sizes.begin(), sizes.end(), [&](const VideoDimensions& a, const VideoDimensions& b) {
        return area(a) != area(b) ? area(a) > area(b) : a.width > b.width;
    });
    sizes.erase(std::unique(sizes.begin(), sizes.end()), sizes.end());
    return sizes;
}

}  // namespace

std::optional<VideoNode> VideoNodeDiscovery::describe(const std::string& path, VideoNodeQueries& queries) {
    const auto capability = queries.capability();
    if (!capability) return std::nullopt;
    // A device with several nodes reports what all of them do together; the node's own abilities
    // are in device_caps when the driver fills it.
    const uint32_t abilities =
        (capability->capabilities & V4L2_CAP_DEVICE_CAPS) ? capability->device_caps : capability->capabilities;
    // A node must both capture video and support streaming I/O; metadata and output nodes are
    // rejected here.
    if (!(abilities & V4L2_CAP_VIDEO_CAPTURE) || !(abilities & V4L2_CAP_STREAMING)) return std::nullopt;

    std::optional<uint32_t> firstFormat;
    bool mjpeg = false;
    // Sizes are enumerated for MJPEG when the node offers it, otherwise for the first format
    // listed. A node that lists no format is not described.
    for (uint32_t index = 0; index < kMaxEntries; ++index) {
        auto format = queries.format(index);
        if (!format) break;
        if (!firstFormat) firstFormat = format->pixelformat;
        mjpeg = mjpeg || format->pixelformat == V4L2_PIX_FMT_MJPEG;
    }
    if (!firstFormat) return std::nullopt;

    VideoNode node;
    node.path = path;
    node.name = fieldText(capability->card);
    node.offersMjpeg = mjpeg;
    node.sizes = frameSizes(queries, mjpeg ? V4L2_PIX_FMT_MJPEG : *firstFormat);
    node.hasTorch = queries.hasControl(V4L2_CID_FLASH_LED_MODE);
    node.hasAutoFocus = queries.hasControl(V4L2_CID_FOCUS_AUTO);
    return node;
}

VideoNodeDiscovery::Probe VideoNodeDiscovery::probe(const std::string& path) {
    struct stat status {};
    // stat runs before open so that a missing path (ENOENT) can be told apart from other failures.
    if (::stat(path.c_str(), &status) != 0) {
        return {std::nullopt, errno == ENOENT ? Problem::missing : Problem::failed,
                "no such camera device: " + path + " (" + std::strerror(errno) + ")"};
    }
    if (!S_ISCHR(status.st_mode)) return {std::nullopt, Problem::notACamera, path + " is not a device node"};
    const int fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // errno is saved before the message is built, because the later calls may overwrite it.
        const int cause = errno;
        if (cause == EACCES || cause == EPERM) {
            return {std::nullopt, Problem::notPermitted,
                    "no permission to use the camera " + path + " (is the user in the video group?)"};
        }
        return {std::nullopt, Problem::failed, "the camera " + path + " cannot be opened: " + std::strerror(cause)};
    }
    DeviceQueries queries(fd);
    auto node = describe(path, queries);
    ::close(fd);
    // Any node that describe() rejects is reported as not a camera, including a node whose
    // capability query fails.
    if (!node) return {std::nullopt, Problem::notACamera, path + " is no video capture device"};
    return {std::move(node), Problem::none, {}};
}

std::vector<VideoNode> VideoNodeDiscovery::discover(const std::string& directory) {
    std::vector<std::pair<unsigned long, std::string>> candidates;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(directory, error)) {
        const std::string name = entry.path().filename().string();
        // Only "video" followed by 1 to 9 characters passes, and those must all be digits, so
        // stoul cannot overflow.
        if (!name.starts_with("video") || name.size() == 5 || name.size() > 14) continue;
        const std::string digits = name.substr(5);
        if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) continue;
        // A directory that cannot be read sets error and yields no entries, so discover() then
        // returns an empty list.
        candidates.emplace_back(std::stoul(digits), entry.path().string());
    }
    // Sorting by number puts video2 before video10. Nodes that fail probe() are dropped without a
    // message.
    std::sort(candidates.begin(), candidates.end());
    std::vector<VideoNode> nodes;
    for (const auto& [number, path] : candidates) {
        if (auto found = probe(path); found.node) nodes.push_back(std::move(*found.node));
    }
    return nodes;
}

// The largest size within 1920x1080 wins; if none fits, the smallest overall wins. Example:
// {3840x2160, 1920x1080, 1280x720} gives 1920x1080, and {4096x3072, 3840x2160} gives 3840x2160. An
// empty list gives 640x480.
VideoDimensions VideoNodeDiscovery::preferredSize(const std::vector<VideoDimensions>& sizes) {
    if (sizes.empty()) return {640, 480};
    std::optional<VideoDimensions> best;
    const auto area = [](const VideoDimensions& size) { return int64_t{size.width} * size.height; };
    for (const auto& size : sizes) {
        if (size.width > 1920 || size.height > 1080) continue;
        if (!best || area(size) > area(*best)) best = size;
    }
    if (best) return *best;
    return *std::min_element(sizes.begin(), sizes.end(),
                             [&](const VideoDimensions& a, const VideoDimensions& b) { return area(a) < area(b); });
}

bool VideoNodeDiscovery::setControl(const std::string& path, uint32_t id, int32_t value) {
    // Each call opens and closes its own descriptor. It returns false when the open or the ioctl
    // fails.
    const int fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    v4l2_control control{};
    control.id = id;
    control.value = value;
    const bool set = retryingIoctl(fd, VIDIOC_S_CTRL, &control) == 0;
    ::close(fd);
    return set;
}

}  // namespace kavri::platform
