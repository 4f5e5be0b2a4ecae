/*
 * Turns GIF bytes from the framework bundle, the host's data assets, a file or an HTTPS URL into
 * one animated image. Each source reads its bytes, and gifData decodes them through loadGifInfo,
 * which expands the frames into an evenly timed list. animatedImage then wraps that list with its
 * duration in seconds. Failures print a tagged line and give null. loadGifName and loadGifAsset do
 * the same work on the global queue and set the result on a view from the main queue.
 */
#include "theme/extension/UIImageGifExtension.hpp"

#include <numeric>

#include "basics/AppLog.hpp"
#include "platform/dispatch/DispatchQueue.hpp"
#include "platform/foundation/Bundle.hpp"
#include "platform/foundation/FileManager.hpp"
#include "platform/foundation/URL.hpp"
#include "platform/network/HttpClient.hpp"
#include "theme/helper/KavriBundleHelper.hpp"

namespace kavri {

namespace {

std::shared_ptr<platform::Image> animatedImage(const std::optional<DecodedGif>& decoded) {
    if (!decoded) return nullptr;
    // The duration is held in whole milliseconds, so 1500 becomes 1.5 seconds.
    return platform::Image::animated(decoded->images, static_cast<double>(decoded->duration) / 1000.0);
}

// A caller waits for a remote GIF on its own thread: the read gives up after this long.
constexpr long kRemoteReadTimeoutSeconds = 30;

/// The content of a URL: a file URL's file, or an HTTPS body with a 2xx status. An error page
/// is no content, so it is reported as unreadable instead of being decoded.
std::optional<std::vector<uint8_t>> contentOf(const platform::URL& url) {
    // A URL with a file path is read from disk, up to maxGifBytes; of the rest, only HTTPS is
    // fetched.
    if (auto path = url.filePath())
        return platform::FileManager::readRegularFile(*path, UIImageGifExtension::maxGifBytes);
    if (url.scheme() != "https") return std::nullopt;
    platform::HttpRequest request;
    request.url = url.absoluteString();
    request.stallTimeoutSeconds = kRemoteReadTimeoutSeconds;
    request.totalTimeoutSeconds = kRemoteReadTimeoutSeconds;
    request.maxBodyBytes = UIImageGifExtension::maxGifBytes;
    // Blocks the calling thread until the request ends or one of its timeouts fires.
    auto response = platform::HttpClient::performNow(request);
    if (!response.completed || response.status < 200 || response.status > 299) return std::nullopt;
    return std::vector<uint8_t>(response.body.begin(), response.body.end());
}

void showOnMain(const std::shared_ptr<platform::ImageView>& view,
                std::function<std::shared_ptr<platform::Image>()> make) {
    // The view and the factory are captured by value, so the view stays alive until the image is
    // shown; a null view is only checked on the main queue.
    platform::DispatchQueue::global().async([view, make = std::move(make)] {
        auto image = make();
        platform::DispatchQueue::main().async([view, image] {
            if (view) view->setImage(image);
        });
    });
}

}  // namespace

void UIImageGifExtension::print(const std::string& text) {
    AppLog::printLine(tag + text);
}

std::shared_ptr<platform::Image> UIImageGifExtension::gifName(const std::string& name) {
    if (!KavriBundleHelper::acceptsResourceName(name, "GIF")) return nullptr;
    auto path = KavriBundleHelper::shared().bundle.pathForResource(name, "gif");
    if (!path) {
        print("This image named" + quoted(name) + "does not exist");
        return nullptr;
    }
    auto bytes = platform::FileManager::read(*path);
    if (!bytes) {
        print("Cannot turn image named" + quoted(name) + "into NSData");
        return nullptr;
    }
    return gifData(*bytes);
}

std::shared_ptr<platform::Image> UIImageGifExtension::gifAsset(const std::string& asset) {
    if (!KavriBundleHelper::acceptsResourceName(asset, "GIF")) return nullptr;
    auto bytes = platform::Bundle::main().dataAsset(asset);
    if (!bytes) {
        print("Cannot turn image named" + quoted(asset) + "into NSDataAsset");
        return nullptr;
    }
    return gifData(*bytes);
}

std::shared_ptr<platform::Image> UIImageGifExtension::gifData(const std::vector<uint8_t>& data) {
    return animatedImage(loadGifInfo(data));
}

std::shared_ptr<platform::Image> UIImageGifExtension::gifUrl(const std::string& url) {
    auto parsed = platform::URL::fromString(url);
    if (!parsed) {
        print("This image named" + quoted(url) + "does not exist");
        return nullptr;
    }
    auto bytes = contentOf(*parsed);
    if (!bytes) {
        print("Cannot turn image named" + quoted(url) + "into NSData");
        return nullptr;
    }
    return gifData(*bytes);
}

std::optional<DecodedGif> UIImageGifExtension::loadGifInfo(const std::vector<uint8_t>& data) {
    auto source = platform::GifDecoder::decode(data);
    if (!source) {
        print("Source for the image does not exist");
        return std::nullopt;
    }
    return loadGifInfo(*source);
}

double UIImageGifExtension::delayForImageAtIndex(size_t index, const platform::GifFrames& source) {
    constexpr double kDefaultDelay = 0.1;
    // A missing entry, an absent stated delay, and a zero or negative one all fall back to 0.1 s.
    if (index >= source.statedDelays.size() || !source.statedDelays[index]) return kDefaultDelay;
    const double stated = *source.statedDelays[index];
    return stated > 0 ? stated : kDefaultDelay;
}

DecodedGif UIImageGifExtension::loadGifInfo(const platform::GifFrames& source) {
    const size_t count = source.frames.size();
    std::vector<int64_t> delays;
    delays.reserve(count);
    // Delays are truncated to whole milliseconds: a 0.25 s delay gives 250.
    for (size_t i = 0; i < count; ++i) delays.push_back(static_cast<int64_t>(delayForImageAtIndex(i, source) * 1000));

    DecodedGif decoded;
    decoded.duration = std::accumulate(delays.begin(), delays.end(), int64_t{0});
    // The common period of all frames; every frame is repeated for its share of it.
    int64_t period = 0;
    // gcd(0, d) is d, so starting from 0 gives the gcd of all the delays. Example: delays of 100,
    // 200 and 50 give a period of 50, so the frames repeat 2, 4 and 1 times, seven entries over
    // 350 ms.
    for (auto delay : delays) period = std::gcd(period, delay);
    // When there are no frames, or every delay truncates to 0 ms, the gcd stays 0; setting it to 1
    // keeps the division below defined.
    if (period <= 0) period = 1;
    for (size_t i = 0; i < count; ++i) {
        for (int64_t k = 0; k < delays[i] / period; ++k) decoded.images.push_back(source.frames[i]);
    }
    return decoded;
}

void UIImageGifExtension::loadGifName(const std::shared_ptr<platform::ImageView>& view, const std::string& name) {
    // The name is copied into the closure because this call returns before the decode runs.
    showOnMain(view, [name] { return gifName(name); });
}

void UIImageGifExtension::loadGifAsset(const std::shared_ptr<platform::ImageView>& view, const std::string& asset) {
    showOnMain(view, [asset] { return gifAsset(asset); });
}

}  // namespace kavri
