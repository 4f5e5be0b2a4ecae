#include "Gallery.hpp"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <set>

#include "LayoutCheck.hpp"
#include "ScriptedUser.hpp"
#include "platform/dispatch/DispatchQueue.hpp"
#include "platform/foundation/Base64.hpp"
#include "platform/ui/Renderer.hpp"
#include "platform/ui/UiTestDriver.hpp"

namespace kavri::host {
namespace {

// How long the screens take to follow a session state or a message: the presenter switches the
// overlay on a later turn of the main queue, and a burst of replies settles within this.
constexpr double kSettleSeconds = 0.3;

std::string escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

std::vector<uint8_t> readFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

}  // namespace

Gallery::Gallery(std::filesystem::path folder, std::shared_ptr<platform::Window> window, double scale,
                 std::function<std::string()> sessionState)
    : folder_(std::move(folder)), window_(std::move(window)), scale_(scale), sessionState_(std::move(sessionState)) {
    std::filesystem::create_directories(folder_);
}

void Gallery::heard(const std::string& line) {
    if (!platform::isMainThread()) {
        platform::DispatchQueue::main().async([weak = weak_from_this(), line] {
            if (auto self = weak.lock()) self->heard(line);
        });
        return;
    }
    if (line.starts_with("screen ")) {
        take(line);
    } else if (line.starts_with("user ")) {
        take("before the user's action");
        if (!pictures_.empty()) pictures_.back().actions.push_back(line);
    } else if (line.starts_with("result ")) {
        take(line);
    } else if (line.starts_with("message ") || line.starts_with("confirmation ") || line.starts_with("vendor ")) {
        takeSoon(line, kSettleSeconds);
    }
}

void Gallery::sessionStateChanged() {
    // The screens follow the new state on a later turn of the main queue: they still show the
    // state that ended, which may have been too short for its own picture.
    if (const auto ended = stateAwaitingPicture_) take("session state", ended);
    stateAwaitingPicture_ = sessionState_();
    takeSoon("session state", kSettleSeconds);
}

void Gallery::takeSoon(const std::string& event, double delay) {
    const uint64_t request = ++pending_;
    platform::DispatchQueue::main().asyncAfter(platform::seconds(delay), [weak = weak_from_this(), event, request] {
        auto self = weak.lock();
        if (self && self->pending_ == request) self->take(event);
    });
}

void Gallery::take(const std::string& event, const std::optional<std::string>& state) {
    ++pending_;  // this picture shows what a pending one would have shown
    stateAwaitingPicture_.reset();
    auto image = platform::Renderer::render(*window_, scale_);
    if (!image) return;
    auto png = image->pngData();
    if (png == lastPng_) return;
    lastPng_ = std::move(png);

    Picture picture;
    char name[16];
    std::snprintf(name, sizeof name, "%03zu.png", pictures_.size() + 1);
    picture.file = name;
    picture.event = event;
    // The screen in front when the picture is taken: the user notices a new screen only at its
    // next look, and a state's picture can come before that.
    picture.screen = frontScreenName();
    picture.sessionState = state.value_or(sessionState_());
    // What the page lists under the picture, each text once (a button's title shows in its label too).
    std::set<std::string> listed;
    for (auto& shown : platform::UiTestDriver::visibleTexts(*window_)) {
        if (listed.insert(shown).second) picture.texts.push_back(std::move(shown));
    }
    for (const auto& fault : layout_check::checkLayout(*window_)) picture.faults.push_back(fault.describe());
    std::ofstream(folder_ / picture.file, std::ios::binary)
        .write(reinterpret_cast<const char*>(lastPng_.data()), static_cast<std::streamsize>(lastPng_.size()));
    pictures_.push_back(std::move(picture));
}

void Gallery::finish(const std::string& result) {
    // A fault that stays on a screen shows in every picture of it: listed once, where first seen.
    std::set<std::string> listed;
    faults_.clear();
    for (const auto& picture : pictures_) {
        for (const auto& fault : picture.faults) {
            if (listed.insert(picture.screen + " | " + fault).second)
                faults_.push_back(picture.file + " " + picture.screen + " | " + fault);
        }
    }
    std::ofstream faultList(folder_ / "layout-faults.txt");
    for (const auto& fault : faults_) faultList << fault << "\n";

    std::ofstream page(folder_ / "index.html");
    page
        << "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Identification screens</title>\n"
           "<style>body{font-family:sans-serif;margin:16px;background:#f4f4f4}"
           "figure{display:inline-block;vertical-align:top;width:300px;margin:8px;padding:8px;background:#fff;"
           "box-shadow:0 1px 3px #0003}img{width:300px;border:1px solid #ccc}figcaption{font-size:13px;"
           "line-height:1.4}.n{font-weight:bold}.action{color:#05a}.fault{color:#c00}.texts{color:#555;"
           "border-top:1px solid #ddd;margin-top:4px;padding-top:4px}.texts span{display:block}</style></head><body>\n";
    page << "<h1>Identification screens</h1>\n<p>" << pictures_.size() << " screens. Result: " << escaped(result)
         << "</p>\n";
    for (const auto& picture : pictures_) {
        const auto png = readFile(folder_ / picture.file);
        page << "<figure><img alt=\"" << escaped(picture.file) << "\" src=\"data:image/png;base64,"
             << platform::Base64::encode(png) << "\"><figcaption><span class=\"n\">" << escaped(picture.file)
             << "</span> " << escaped(picture.screen) << "<br>session state: " << escaped(picture.sessionState)
             << "<br>shown on: " << escaped(picture.event);
        for (const auto& action : picture.actions)
            page << "<br><span class=\"action\">" << escaped(action) << "</span>";
        if (picture.actions.empty()) page << "<br>the user waits";
        for (const auto& fault : picture.faults) page << "<br><span class=\"fault\">" << escaped(fault) << "</span>";
        if (!picture.texts.empty()) {
            page << "<div class=\"texts\">";
            for (const auto& shown : picture.texts) page << "<span>" << escaped(shown) << "</span>";
            page << "</div>";
        }
        page << "</figcaption></figure>\n";
    }
    page << "</body></html>\n";
}

}  // namespace kavri::host
