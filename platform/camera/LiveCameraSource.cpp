/*
 * Runs a live video input on a thread of its own and hands its frames to the camera layer through
 * a shared Reader record, guarded by one mutex and condition variable. startReader moves the state
 * from idle to opening and launches read. read opens the input, publishes the outcome for that
 * run, then loops in readFrames, putting each decoded frame into the one-frame slot and calling
 * the subscribers outside the lock. The last unsubscribe and destruction set stopRequested; the
 * thread then passes through exiting to idle, destroying the input on its own thread. Each start
 * bumps run, so open() matches an error to its own start.
 */
#include "platform/camera/LiveCameraSource.hpp"

#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <map>
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>
#include <vector>

#include "platform/camera/MediaFileSource.hpp"
#include "platform/foundation/SystemLog.hpp"

namespace kavri::platform {

namespace {

// A V4L2 camera node through OpenCV's V4L2 backend.
class DeviceInput : public VideoInput {
public:
    DeviceInput(VideoNode node, VideoDimensions size) : node_(std::move(node)), size_(size) {}

    std::optional<CaptureError> open() override {
        // The backend does not tell why a node fails to open; the node's own answer does.
        const auto probe = VideoNodeDiscovery::probe(node_.path);
        if (!probe.node) {
            const int code = probe.problem == VideoNodeDiscovery::Problem::notPermitted
                                 ? CaptureError::kApplicationIsNotAuthorized
                                 : CaptureError::kDeviceIsNotAvailable;
            return CaptureError{CaptureError::kDomain, code, probe.message};
        }
        if (!capture_.open(node_.path, cv::CAP_V4L2)) {
            return CaptureError{CaptureError::kDomain, CaptureError::kDeviceIsNotAvailable,
                                "the camera " + node_.path + " cannot be opened as a video input"};
        }
        // Format and size are requests made after opening; whatever size the driver settles on is
        // later scaled to fit by renderFrame.
        if (node_.offersMjpeg) capture_.set(cv::CAP_PROP_FOURCC, cv::VideoWriter::fourcc('M', 'J', 'P', 'G'));
        capture_.set(cv::CAP_PROP_FRAME_WIDTH, size_.width);
        capture_.set(cv::CAP_PROP_FRAME_HEIGHT, size_.height);
        // One driver buffer: a frame waits in the driver no longer than the next one takes.
        capture_.set(cv::CAP_PROP_BUFFERSIZE, 1);
        return std::nullopt;
    }
    bool grab() override { return capture_.grab(); }
    bool retrieve(cv::Mat& picture) override { return capture_.retrieve(picture); }
    // A rate of 0 makes readFrames skip its timed wait, so the camera paces the loop by blocking
    // in grab.
    double framesPerSecond() const override { return 0; }

private:
    const VideoNode node_;
    const VideoDimensions size_;
    cv::VideoCapture capture_;
};

// A video file through OpenCV's FFmpeg backend, looping.
class FileInput : public VideoInput {
public:
    explicit FileInput(std::string path) : path_(std::move(path)) {}

    std::optional<CaptureError> open() override {
        if (auto error = MediaFileSource::openVideo(capture_, path_)) return error;
        const double rate = capture_.get(cv::CAP_PROP_FPS);
        // A missing, zero or implausible rate (above 240) falls back to 30; for example, a file
        // that reports 0 fps is read at 30.
        framesPerSecond_ = rate > 0 && rate <= 240 ? rate : 30;
        return std::nullopt;
    }
    // At the end of the file this seeks back to frame 0 and grabs once more. It is false only when
    // that also fails, which ends the reader.
    bool grab() override { return capture_.grab() || (capture_.set(cv::CAP_PROP_POS_FRAMES, 0) && capture_.grab()); }
    bool retrieve(cv::Mat& picture) override { return capture_.retrieve(picture); }
    double framesPerSecond() const override { return framesPerSecond_; }

private:
    const std::string path_;
    cv::VideoCapture capture_;
    double framesPerSecond_ = 30;
};

// The picture as 8-bit BGR; empty for a kind the capture path cannot take.
cv::Mat asBgr(cv::Mat picture) {
    // 8-bit three-channel pictures pass through unchanged and gray and BGRA pictures are
    // converted. Any other type returns the empty Mat, which readFrames skips.
    if (picture.type() == CV_8UC3) return picture;
    cv::Mat converted;
    if (picture.type() == CV_8UC1) cv::cvtColor(picture, converted, cv::COLOR_GRAY2BGR);
    if (picture.type() == CV_8UC4) cv::cvtColor(picture, converted, cv::COLOR_BGRA2BGR);
    return converted;
}

}  // namespace

// What the reader thread shares with the source. The thread holds it too, so it may outlive the
// source when the source is destroyed on the reader thread itself.
struct LiveCameraSource::Reader {
    enum class State { idle, opening, reading, exiting };

    std::mutex mutex;
    std::condition_variable changed;
    State state = State::idle;
    bool stopRequested = false;
    uint64_t run = 0;        // reader starts so far
    uint64_t openedRun = 0;  // the run whose open outcome `openError` is
    std::optional<CaptureError> openError;
    std::optional<std::string> failure;
    std::optional<Frame> slot;
    uint64_t frameNumber = 0;
    // Tokens start at 1 and only count up, so 0 never names a subscription.
    uint64_t nextToken = 1;
    // Handlers are held by shared pointer so the reader can copy them out and call them after
    // unlocking, even while unsubscribe erases entries.
    std::map<uint64_t, std::shared_ptr<const std::function<void()>>> handlers;

    static void read(const std::shared_ptr<Reader>& reader, const InputFactory& makeInput, const std::string& name,
                     uint64_t run);
    void readFrames(VideoInput& input, const std::string& name);
};

void LiveCameraSource::Reader::read(const std::shared_ptr<Reader>& reader, const InputFactory& makeInput,
                                    const std::string& name, uint64_t run) {
    auto input = makeInput();
    // A factory that returns no input counts as an unavailable device.
    std::optional<CaptureError> error =
        input ? input->open()
              : CaptureError{CaptureError::kDomain, CaptureError::kDeviceIsNotAvailable, name + " has no input"};
    {
        std::lock_guard lock(reader->mutex);
        reader->openError = error;
        reader->openedRun = run;
        // A failed open goes straight to exiting; waiters in startReader see idle only once the
        // input has been destroyed below.
        reader->state = error ? State::exiting : State::reading;
    }
    // Wakes open(), which waits for openedRun to reach its own run.
    reader->changed.notify_all();
    if (!error) reader->readFrames(*input, name);
    input.reset();  // releases the device, on this thread like every other call on it
    {
        std::lock_guard lock(reader->mutex);
        reader->state = State::idle;
    }
    reader->changed.notify_all();
}

void LiveCameraSource::Reader::readFrames(VideoInput& input, const std::string& name) {
    const double rate = input.framesPerSecond();
    // One frame time for a file, for example about 33 ms at 30 fps; zero for an input that sets
    // its own pace.
    const auto interval =
        rate > 0
            ? std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(1.0 / rate))
            : std::chrono::steady_clock::duration::zero();
    auto due = std::chrono::steady_clock::now();
    uint64_t framesRead = 0;
    std::vector<std::shared_ptr<const std::function<void()>>> toTell;
    while (true) {
        {
            std::unique_lock lock(mutex);
            // For a file this sleeps until the frame is due but wakes at once on a stop request; a
            // camera does not wait here.
            if (rate > 0) changed.wait_until(lock, due, [&] { return stopRequested; });
            if (stopRequested) {
                state = State::exiting;
                return;
            }
        }
        // The next deadline is one interval on but never in the past, so after a stall the reader
        // carries on from now instead of reading a burst. At 25 fps after a 200 ms stall, for
        // example, one frame is read at once rather than five back to back.
        if (rate > 0) due = std::max(due + interval, std::chrono::steady_clock::now());
        if (!input.grab()) {
            // The text tells an input that never gave a frame from one that stopped; startReader
            // clears failure on the next start.
            const std::string text = name + (framesRead == 0 ? " gave no frame" : " stopped giving frames") +
                                     "; the picture stays as it was";
            SystemLog::print("Camera: " + text);
            std::lock_guard lock(mutex);
            failure = text;
            state = State::exiting;
            return;
        }
        cv::Mat picture;  // a new one each time: the slot's frame may still be in use
        if (!input.retrieve(picture) || picture.empty()) continue;  // a frame that does not decode
        picture = asBgr(std::move(picture));
        // Skipped without counting, so framesRead counts only frames that reach the slot.
        if (picture.empty()) continue;
        ++framesRead;
        // toTell is reused from frame to frame and refilled under the lock with copies of the
        // handler pointers.
        toTell.clear();
        {
            std::lock_guard lock(mutex);
            // frameNumber is bumped under the same lock as the slot, so newestFrameNumber never
            // runs ahead of newestFrame.
            slot = Frame{std::move(picture), ++frameNumber, std::chrono::steady_clock::now()};
            for (const auto& [token, handler] : handlers) toTell.push_back(handler);
        }
        changed.notify_all();
        // Handlers run without the mutex, so one may call newestFrame or unsubscribe; a handler
        // unsubscribed after the copy may still run once.
        for (const auto& handler : toTell) (*handler)();
    }
}

std::shared_ptr<LiveCameraSource> LiveCameraSource::device(const VideoNode& node, VideoDimensions size) {
    // The display name is the path, followed by the node's name in parentheses when it has one.
    return std::make_shared<LiveCameraSource>(
        node.name.empty() ? node.path : node.path + " (" + node.name + ")",
        [node, size] { return std::make_unique<DeviceInput>(node, size); }, node.path, node.hasAutoFocus);
}

std::shared_ptr<LiveCameraSource> LiveCameraSource::file(const std::string& path) {
    // A file source has no control path, so it never denies access and its torch and focus calls
    // return false.
    return std::make_shared<LiveCameraSource>(path, [path] { return std::make_unique<FileInput>(path); });
}

LiveCameraSource::LiveCameraSource(std::string name, InputFactory makeInput, std::string controlPath, bool hasAutoFocus)
    : name_(std::move(name)),
      makeInput_(std::move(makeInput)),
      controlPath_(std::move(controlPath)),
      hasAutoFocus_(hasAutoFocus),
      reader_(std::make_shared<Reader>()) {}

LiveCameraSource::~LiveCameraSource() {
    {
        std::lock_guard lock(reader_->mutex);
        // A stop request followed by a join lets the input be released before the source is gone;
        // a camera blocked in grab holds up the join until grab returns.
        reader_->stopRequested = true;
    }
    reader_->changed.notify_all();
    std::lock_guard threadLock(threadMutex_);
    if (!thread_.joinable()) return;
    // The last owner may let go on the reader thread (from a subscriber's handler): the thread
    // holds the reader's state and finishes on its own.
    if (thread_.get_id() == std::this_thread::get_id()) {
        thread_.detach();
    } else {
        thread_.join();
    }
}

void LiveCameraSource::startReader() {
    std::lock_guard threadLock(threadMutex_);
    uint64_t run;
    {
        std::unique_lock lock(reader_->mutex);
        // A reader that is opening or reading is kept. Clearing stopRequested cancels a stop that
        // an unsubscribe asked for but the thread has not yet seen.
        if (reader_->state == Reader::State::opening || reader_->state == Reader::State::reading) {
            reader_->stopRequested = false;
            return;
        }
        // Only idle or exiting can reach here; waiting for idle means the old input is destroyed
        // before a new one is made.
        reader_->changed.wait(lock, [&] { return reader_->state == Reader::State::idle; });
    }
    // At idle the old thread only notifies and returns, so this join ends promptly.
    if (thread_.joinable()) thread_.join();
    {
        std::lock_guard lock(reader_->mutex);
        reader_->state = Reader::State::opening;
        reader_->stopRequested = false;
        reader_->failure.reset();
        run = ++reader_->run;
    }
    thread_ = std::thread(
        [reader = reader_, makeInput = makeInput_, name = name_, run] { Reader::read(reader, makeInput, name, run); });
}

std::optional<CaptureError> LiveCameraSource::open() {
    startReader();
    std::unique_lock lock(reader_->mutex);
    // The run is read after startReader, so this waits for the outcome of this start, or of the
    // run already under way.
    const uint64_t run = reader_->run;
    reader_->changed.wait(lock, [&] { return reader_->openedRun >= run; });
    // If a later start has already passed this run, its outcome is not this call's, and no error
    // is returned.
    return reader_->openedRun == run ? reader_->openError : std::nullopt;
}

bool LiveCameraSource::deniesAccess() const {
    // Nothing is denied without a control path or with read and write access; otherwise only a
    // permission error counts, so a missing node is not reported as a denial.
    if (controlPath_.empty() || ::access(controlPath_.c_str(), R_OK | W_OK) == 0) return false;
    return errno == EACCES || errno == EPERM;
}

// The index is ignored: each call renders the newest frame, so two calls between frames give the
// same picture.
cv::Mat LiveCameraSource::renderFrame(uint64_t, cv::Size size) {
    auto frame = newestFrame();
    return frame ? MediaFileSource::fill(frame->picture, size) : cv::Mat();
}

std::optional<LiveCameraSource::Frame> LiveCameraSource::newestFrame() const {
    std::lock_guard lock(reader_->mutex);
    // The copied Frame's cv::Mat shares pixels with the slot's frame; readFrames makes a new Mat
    // for every frame, so the reader never writes these pixels again.
    return reader_->slot;
}

uint64_t LiveCameraSource::newestFrameNumber() const {
    std::lock_guard lock(reader_->mutex);
    return reader_->frameNumber;
}

uint64_t LiveCameraSource::subscribe(std::function<void()> handler) {
    uint64_t token;
    {
        std::lock_guard lock(reader_->mutex);
        token = reader_->nextToken++;
        // The handler is in place before the reader starts, so it hears of the first frame the new
        // run reads.
        reader_->handlers.emplace(token, std::make_shared<const std::function<void()>>(std::move(handler)));
    }
    startReader();
    return token;
}

void LiveCameraSource::unsubscribe(uint64_t token) {
    {
        std::lock_guard lock(reader_->mutex);
        // An unknown token changes nothing, and only the erase that leaves no handler requests a
        // stop; the thread is joined later, by startReader or the destructor.
        if (!reader_->handlers.erase(token) || !reader_->handlers.empty()) return;
        reader_->stopRequested = true;
    }
    reader_->changed.notify_all();
}

bool LiveCameraSource::waitForFrame(uint64_t after, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(reader_->mutex);
    const auto ended = [&] {
        return reader_->state == Reader::State::idle || reader_->state == Reader::State::exiting;
    };
    // Returns early once the reader is idle or exiting, since no frame will come; the number is
    // checked again, so a frame that arrived just as the reader ended still counts.
    reader_->changed.wait_for(lock, timeout, [&] { return reader_->frameNumber > after || ended(); });
    return reader_->frameNumber > after;
}

std::optional<std::string> LiveCameraSource::failure() const {
    std::lock_guard lock(reader_->mutex);
    return reader_->failure;
}

bool LiveCameraSource::setTorch(bool on) {
    // Needs a control path; the flash LED control is switched between torch and none, and the
    // result is whether it was set.
    return !controlPath_.empty() &&
           VideoNodeDiscovery::setControl(controlPath_, V4L2_CID_FLASH_LED_MODE,
                                          on ? V4L2_FLASH_LED_MODE_TORCH : V4L2_FLASH_LED_MODE_NONE);
}

bool LiveCameraSource::setAutoFocus(bool on) {
    // Refused without autofocus or a control path; otherwise the result is whether the control was
    // set.
    return hasAutoFocus_ && !controlPath_.empty() &&
           VideoNodeDiscovery::setControl(controlPath_, V4L2_CID_FOCUS_AUTO, on ? 1 : 0);
}

}  // namespace kavri::platform
