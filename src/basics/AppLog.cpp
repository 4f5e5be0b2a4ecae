/*
 * Formats timestamped diagnostic lines and writes each one whole, under one process-wide mutex, to
 * a replaceable sink or else to standard output. The level methods look up a component's level,
 * falling back to the global one, and pass surviving messages to print, which stamps the time
 * before taking the lock; printLine skips levels and sink and writes through std::cout.
 */
#include "basics/AppLog.hpp"

#include <cstdio>
#include <iostream>
#include <mutex>

#include "platform/dispatch/Clock.hpp"
#include "platform/dispatch/LocalTime.hpp"

namespace kavri {

namespace {
// Built on first use, so logging from other static initialisers finds it ready; it guards both the
// sink and the writes to standard output.
std::mutex& outputMutex() {
    static std::mutex mutex;
    return mutex;
}
AppLog::Sink& sink() {
    static AppLog::Sink current;
    return current;
}
}  // namespace

AppLog::Level AppLog::globalLevel() {
    return Level::Info;
}

const std::map<std::string, AppLog::Level, std::less<>>& AppLog::componentLevels() {
    static const std::map<std::string, Level, std::less<>> levels{
        {"WebSockets", Level::Info},
        {"OCRService", Level::Debug},
    };
    return levels;
}

AppLog::Level AppLog::effectiveLevel(std::string_view component) {
    const auto& levels = componentLevels();
    // The std::less<> comparator lets a string_view be looked up without building a std::string.
    auto found = levels.find(component);
    return found != levels.end() ? found->second : globalLevel();
}

void AppLog::info(std::string_view component, std::string_view message) {
    auto level = effectiveLevel(component);
    if (level == Level::Info || level == Level::Debug) print(component, message);
}

void AppLog::debug(std::string_view component, std::string_view message) {
    if (effectiveLevel(component) == Level::Debug) print(component, message);
}

void AppLog::warn(std::string_view component, std::string_view message) {
    if (effectiveLevel(component) != Level::Error) print(component, std::string("WARNING: ").append(message));
}

std::string AppLog::formatLine(uint64_t wallMillis, std::string_view component, std::string_view message) {
    const platform::LocalTimeOfDay local = platform::localTimeOfDay(wallMillis);
    char time[16];
    // Example: wallMillis 1234 prints .234 as the milliseconds after the local hour, minute and
    // second.
    std::snprintf(time, sizeof time, "%02d:%02d:%02d.%03u", local.hour, local.minute, local.second,
                  static_cast<unsigned>(wallMillis % 1000));
    std::string line;
    // The 6 covers the two " | " separators.
    line.reserve(16 + component.size() + message.size() + 6);
    line.append(time).append(" | ").append(component).append(" | ").append(message);
    return line;
}

void AppLog::setSink(Sink newSink) {
    std::lock_guard lock(outputMutex());
    sink() = std::move(newSink);
}

void AppLog::print(std::string_view component, std::string_view message) {
    std::string line = formatLine(platform::wallClockMillis(), component, message);
    std::lock_guard lock(outputMutex());
    // The sink runs with the lock held, so a sink that logs through this class would block on it.
    if (sink()) {
        sink()(line);
        return;
    }
    line.push_back('\n');
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
}

void AppLog::printLine(std::string_view text) {
    std::string line(text);
    line.push_back('\n');
    std::cout.write(line.data(), static_cast<std::streamsize>(line.size()));
    std::cout.flush();
}

}  // namespace kavri
