#pragma once

// The requests a scenario run sent, checked against the requests its scenario expects.

#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

namespace kavri::test {

inline std::string describeRequest(const nlohmann::json& request) {
    return request.value("command", "?") + "@" + request.value("state", "?");
}

struct RequestCheck {
    std::vector<std::string> faults;   // one text per mismatch; none when the run sent what it should
    std::vector<std::string> giveUps;  // the reading state of each give-up of a reading step
};

namespace detail {

// One request against its expectation: command, state, the set of payload keys, and the
// dimensions of the JPEG images the expectation names.
inline void compareRequest(const nlohmann::json& sent, const nlohmann::json& expected, size_t index,
                           std::vector<std::string>& faults) {
    const std::string where = "request " + std::to_string(index) + " " + describeRequest(sent) + ": ";
    const auto mismatch = [&](const std::string& what, const nlohmann::json& got, const nlohmann::json& wanted) {
        if (got != wanted) faults.push_back(where + what + " is " + got.dump() + ", expected " + wanted.dump());
    };
    mismatch("command", sent.value("command", ""), expected.value("command", ""));
    mismatch("state", sent.value("state", ""), expected.value("state", ""));
    const nlohmann::json data = sent.value("data", nlohmann::json::object());
    if (expected.contains("data_keys")) {
        // Keys the request carries only sometimes (the security frames' corners, sent only while
        // the tracker holds the document) count whether present or not.
        const auto optional = expected.value("optional_data_keys", std::set<std::string>{});
        std::set<std::string> keys;
        for (const auto& [key, value] : data.items()) {
            if (!optional.count(key)) keys.insert(key);
        }
        auto required = expected["data_keys"].get<std::set<std::string>>();
        for (const auto& key : optional) required.erase(key);
        mismatch("data keys", keys, required);
    }
    const nlohmann::json images = expected.value("images", nlohmann::json::object());
    for (const auto& [key, size] : images.items()) {
        if (!data.contains(key) || !data[key].is_object() || !data[key].contains("jpeg")) {
            faults.push_back(where + key + " is no JPEG image");
            continue;
        }
        if (size.is_object()) {
            mismatch(key + " width", data[key]["jpeg"].value("width", nlohmann::json()), size["width"]);
            mismatch(key + " height", data[key]["jpeg"].value("height", nlohmann::json()), size["height"]);
        }
    }
}

// The reading step's give-up: when no picture has gone out some seconds after its start (the
// tracker has not found the document in time on a slow machine), the step on the automatic road
// sends a negative tracking confirmation in its own reading state and stops.
inline bool isReadingGiveUp(const nlohmann::json& sent, const nlohmann::json& expected) {
    if (expected.value("command", "") != "OCR") return false;
    if (sent.value("command", "") != "TRACKING_CONFIRMATION") return false;
    if (sent.value("state", "") != expected.value("state", "")) return false;
    const nlohmann::json data = sent.value("data", nlohmann::json::object());
    return data.is_object() && data.contains("confirmed") && data["confirmed"] == false;
}

// How many times the host's lines show the reading service stopping without a verdict while the
// session was in `state`: a stop after it ran, with neither a success nor a failure in between.
inline size_t readingStopsWithoutVerdict(const std::vector<std::string>& hostLines, const std::string& state) {
    const std::string service = "service OCRService ";
    bool inState = false;
    bool running = false;
    size_t stops = 0;
    for (const auto& line : hostLines) {
        if (line.starts_with("session ")) {
            inState = line == "session " + state;
            running = false;
        } else if (!inState || !line.starts_with(service)) {
            continue;
        } else if (line == service + "RUNNING") {
            running = true;
        } else if (line == service + "SUCCESS" || line == service + "FAILURE" ||
                   line == service + "RESPONSE_RECEIVED") {
            running = false;
        } else if (line == service + "STOPPED" && running) {
            ++stops;
            running = false;
        }
    }
    return stops;
}

}  // namespace detail

// Each expected request matches one request sent, or with "repeats" a run of them in the same
// command and state (a step that sends frames until the server moves on). A reading step may give
// up, before or between its pictures, when the step's pictures follow and the host's lines show
// its service stopping without a verdict once for every give-up: on a machine slow enough, the
// tracker can miss the step's time more than once in a row. Nothing else may come in between.
inline RequestCheck checkRequests(const nlohmann::json& expectedRequests, const std::vector<nlohmann::json>& sent,
                                  const std::vector<std::string>& hostLines) {
    RequestCheck check;
    std::map<std::string, size_t> stopsLeft;  // per reading state, the stops no give-up has used yet
    size_t next = 0;
    for (const auto& expected : expectedRequests) {
        const auto takeGiveUps = [&] {
            size_t count = 0;
            while (next + count < sent.size() && detail::isReadingGiveUp(sent[next + count], expected)) ++count;
            if (count == 0 || next + count >= sent.size()) return;
            if (describeRequest(sent[next + count]) != describeRequest(expected)) return;
            const std::string state = expected.value("state", "");
            auto left = stopsLeft.try_emplace(state, detail::readingStopsWithoutVerdict(hostLines, state)).first;
            if (left->second < count) return;
            left->second -= count;
            check.giveUps.insert(check.giveUps.end(), count, state);
            next += count;
        };
        takeGiveUps();
        if (next >= sent.size()) {
            check.faults.push_back("missing " + describeRequest(expected));
            return check;
        }
        detail::compareRequest(sent[next], expected, next, check.faults);
        ++next;
        while (expected.value("repeats", false) && next < sent.size()) {
            takeGiveUps();
            if (describeRequest(sent[next]) != describeRequest(expected)) break;
            detail::compareRequest(sent[next], expected, next, check.faults);
            ++next;
        }
    }
    if (next != sent.size()) {
        check.faults.push_back("more requests than expected, from request " + std::to_string(next) + " " +
                               describeRequest(sent[next]));
    }
    return check;
}

}  // namespace kavri::test
