/*
 * Builds the four fixed phone profiles, each with a name, point size, scale and safe-area insets,
 * and hands out one process-wide Screen.
 */
#include "platform/ui/Screen.hpp"

namespace kavri::platform {

DeviceProfile DeviceProfile::small() {
    return {"320x568", {320, 568}, 2, {20, 0, 0, 0}};
}
DeviceProfile DeviceProfile::medium() {
    return {"375x667", {375, 667}, 2, {20, 0, 0, 0}};
}
DeviceProfile DeviceProfile::tall() {
    return {"375x812", {375, 812}, 3, {44, 0, 34, 0}};
}
DeviceProfile DeviceProfile::tallLarge() {
    return {"414x896", {414, 896}, 2, {44, 0, 34, 0}};
}
std::vector<DeviceProfile> DeviceProfile::all() {
    return {small(), medium(), tall(), tallLarge()};
}

Screen& Screen::main() {
    // A function-local static is built on the first call, so the screen starts on the tall profile
    // and keeps every later setProfile change for the rest of the process.
    static Screen screen;
    return screen;
}

}  // namespace kavri::platform
