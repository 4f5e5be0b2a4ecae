// The reference server as a program: serves the environment table of a test domain on one
// loopback port until interrupted.
//
//   reference_server [--port N] [--main-domain D] [--second-domain D] [--ca-out FILE]
//                    [--scenario FILE] [--transcript FILE] [--time-scale F]
//                    [--compression on|off] [--fragments count|refuse] [--card-side on|off]
//   reference_server --summary TRANSCRIPT      (prints a transcript file one line per event)
//
// --card-side off answers the replies that wait for a side of the synthetic card without looking
// at the pictures, for a client whose camera shows a real card or a video.
// Clients point KAVRI_CA_FILE at the --ca-out file and KAVRI_CONNECT_TO at the printed list.

#include <signal.h>

#include <fstream>
#include <iostream>
#include <string>

#include "ReferenceServer.hpp"

namespace {

// The summary line of one transcript entry; empty for an entry the summary leaves out.
std::string summaryLine(const nlohmann::json& entry) {
    const std::string kind = entry.value("kind", "");
    if (kind == "http") return "  REST " + entry.value("method", "") + " " + entry.value("target", "");
    if (kind == "ws") {
        const auto request = entry.value("request", nlohmann::json::object());
        std::string line = "  WS   " + request.value("command", "?") + " in " + request.value("state", "?");
        const auto data = request.value("data", nlohmann::json::object());
        if (data.is_object()) {
            for (const auto& [key, value] : data.items()) {
                line += " " + key;
                if (value.is_object() && value.contains("jpeg"))
                    line += "=" + std::to_string(value["jpeg"].value("width", 0)) + "x" +
                            std::to_string(value["jpeg"].value("height", 0));
            }
        }
        return line;
    }
    if (kind == "ws_open" || kind == "ws_refused" || kind == "ws_drop" || kind == "ws_close" || kind == "ws_fragmented")
        return "  " + kind;
    return "";
}

// One line per event of a JSON lines transcript: REST calls, WebSocket requests with their
// payload keys and image sizes, and the channel's openings, refusals, drops and closes. A run of
// identical lines (a step that streams pictures) is one line with its count.
int printSummary(const std::string& path) {
    std::ifstream file(path);
    if (!file) {
        std::cerr << "reference_server: cannot read " << path << "\n";
        return 1;
    }
    std::string last;
    size_t times = 0;
    const auto flush = [&] {
        if (times > 0) std::cout << last << (times > 1 ? " (" + std::to_string(times) + " times)" : "") << "\n";
    };
    for (std::string text; std::getline(file, text);) {
        const auto entry = nlohmann::json::parse(text, nullptr, false);
        if (!entry.is_object()) continue;
        const std::string line = summaryLine(entry);
        if (line.empty()) continue;
        if (line == last) {
            ++times;
            continue;
        }
        flush();
        last = line;
        times = 1;
    }
    flush();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--summary") return printSummary(argv[2]);
    kavri::reference::ReferenceServer::Options options;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string flag = argv[i];
        std::string value = argv[i + 1];
        if (flag == "--port") {
            options.port = static_cast<uint16_t>(std::stoi(value));
        } else if (flag == "--main-domain") {
            options.mainDomain = value;
        } else if (flag == "--second-domain") {
            options.secondDomain = value;
        } else if (flag == "--ca-out") {
            options.caPemPath = value;
        } else if (flag == "--time-scale") {
            options.timeScale = std::stod(value);
            if (!(options.timeScale > 0)) {
                std::cerr << "reference_server: --time-scale must be positive\n";
                return 2;
            }
        } else if (flag == "--compression" && (value == "on" || value == "off")) {
            options.acceptCompression = value == "on";
        } else if (flag == "--card-side" && (value == "on" || value == "off")) {
            options.readCardSide = value == "on";
        } else if (flag == "--fragments" && (value == "count" || value == "refuse")) {
            options.refuseFragmentedMessages = value == "refuse";
        } else if (flag == "--transcript") {
            options.transcriptPath = value;
        } else if (flag == "--scenario") {
            std::ifstream file(value);
            options.scenario = nlohmann::json::parse(file, nullptr, false);
            if (options.scenario.is_discarded() || !options.scenario.is_object()) {
                std::cerr << "reference_server: the scenario is not a JSON object: " << value << "\n";
                return 2;
            }
        } else {
            std::cerr << "reference_server: unknown option " << flag << "\n";
            return 2;
        }
    }
    // Blocked before any thread starts, so that every thread inherits the mask and sigwait below
    // is the only receiver.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    kavri::reference::ReferenceServer server(options);
    try {
        server.start();
    } catch (const std::exception& error) {
        std::cerr << "reference_server: " << error.what() << "\n";
        return 1;
    }
    std::string connectTo;
    for (const auto& host : server.hostNames()) {
        connectTo += (connectTo.empty() ? "" : ",") + host + "=127.0.0.1:" + std::to_string(server.port());
    }
    std::cout << "listening on port " << server.port() << "\n"
              << "KAVRI_CONNECT_TO=" << connectTo << "\n"
              << std::flush;
    int received = 0;
    sigwait(&stopSignals, &received);
    server.stop();
    return 0;
}
