#include "HostCamera.hpp"

#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <future>
#include <thread>

#include "platform/camera/LiveCameraSource.hpp"
#include "platform/camera/MediaFileSource.hpp"
#include "platform/camera/VideoNodeDiscovery.hpp"

namespace kavri::host {

namespace {

using platform::VideoNodeDiscovery;

// How long a camera may take to give its first frame.
constexpr auto kFirstFrameWait = std::chrono::seconds(5);
// The capture path's format for a video file: the file's frames are scaled and cropped to it.
constexpr platform::VideoDimensions kFileFormat{1920, 1080};

// The cameras of this machine, to tell a user who named none of them.
std::string camerasHere() {
    std::string list;
    for (const auto& node : VideoNodeDiscovery::discover()) {
        list += (list.empty() ? "" : ", ") + node.path + " (" + node.name + ")";
    }
    return list.empty() ? "no camera found here" : "cameras here: " + list;
}

using Devices = std::vector<std::shared_ptr<platform::CaptureDevice>>;

std::variant<Devices, std::string> openNode(const std::string& path) {
    auto probe = VideoNodeDiscovery::probe(path);
    platform::VideoNode node;
    if (probe.node) {
        node = *probe.node;
    } else if (probe.problem == VideoNodeDiscovery::Problem::notPermitted) {
        std::fprintf(stderr, "kavri_host: %s: the session will ask for camera permission\n", probe.message.c_str());
        node.path = path;
    } else {
        return probe.message + "; " + camerasHere();
    }
    const auto size = VideoNodeDiscovery::preferredSize(node.sizes);
    auto source = platform::LiveCameraSource::device(node, size);
    if (probe.node) {
        if (auto error = source->open()) return error->message;
        if (!source->waitForFrame(0, kFirstFrameWait)) {
            return "the camera " + path + " gave no frame within " + std::to_string(kFirstFrameWait.count()) + " s";
        }
    }
    return platform::CaptureDevice::bothPositions(path, size, source, node.hasTorch, source);
}

// Opens a video file and decodes its first frame on a thread of its own, waiting at most
// kFirstFrameWait: a stream that never gives a frame (a pipe no one writes to) blocks its reads
// for good, and no timeout of the decoder's reaches a blocked read. On time out the thread is left
// behind, blocked, and the host exits without waiting for it.
std::variant<std::shared_ptr<platform::MediaFileSource>, std::string> openFile(const std::string& path) {
    auto opened = std::make_shared<std::promise<std::shared_ptr<platform::MediaFileSource>>>();
    auto source = opened->get_future();
    std::thread([opened, path] {
        opened->set_value(std::make_shared<platform::MediaFileSource>(path, platform::MediaFileSource::Kind::video));
    }).detach();
    if (source.wait_for(kFirstFrameWait) != std::future_status::ready) {
        return "the video " + path + " gave no frame within " + std::to_string(kFirstFrameWait.count()) + " s";
    }
    return source.get();
}

}  // namespace

std::variant<HostCamera, std::string> HostCamera::open(const std::string& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        return "no such camera device or video file: " + path + "; " + camerasHere();
    }
    if (S_ISCHR(status.st_mode)) {
        auto opened = openNode(path);
        if (auto* problem = std::get_if<std::string>(&opened)) return *problem;
        return HostCamera(std::get<Devices>(std::move(opened)));
    }
    auto opened = openFile(path);
    if (auto* problem = std::get_if<std::string>(&opened)) return *problem;
    auto file = std::get<std::shared_ptr<platform::MediaFileSource>>(std::move(opened));
    if (auto error = file->error()) return error->message;
    return HostCamera(platform::CaptureDevice::bothPositions(path, kFileFormat, file, false, nullptr));
}

}  // namespace kavri::host
