// Uses the framework through its public headers alone, as a host would, and checks that the
// resource bundle the package names answers the framework's own look-ups. Exit status 0 when
// every check holds; each failed check prints a line.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "kavri/KavriInitialViewController.hpp"
#include "kavri/KavriSDK.hpp"
#include "kavri/KavriSDKConfigBuilder.hpp"
#include "platform/foundation/Bundle.hpp"

namespace {

int failures = 0;

void check(bool holds, const std::string& what) {
    if (holds) return;
    std::fprintf(stderr, "public_host: %s\n", what.c_str());
    ++failures;
}

}  // namespace

int main() {
    // The framework reads its bundle from here; set before its first look-up.
    setenv("KAVRI_RESOURCE_DIR", KAVRI_PACKAGE_RESOURCES, 1);

    auto config = kavri::KavriSDKConfigBuilder{}.build();
    check(config != nullptr, "the configuration builder built nothing");
    auto& sdk = kavri::KavriSDK::shared();
    check(sdk.identHasValidFormat("DEV-ABCDE"), "a well-formed token was refused");
    check(!sdk.identHasValidFormat("DEV ABCDE"), "a token with a space was accepted");
    check(kavri::KavriSDK::maskedToken("DEV-ABCDE") == "DEV******", "the masked token is wrong");

    const auto& bundle = kavri::platform::Bundle::framework();
    check(bundle.bundleIdentifier() == "org.kavri.framework", "the bundle has no information dictionary");
    check(bundle.localizedString("kavri.platform.error.ok") == "OK", "the bundle has no localisation table");
    check(bundle.imagePath("Camera_Capture").has_value(), "the bundle has no images");
    check(bundle.pathForResource("fonts", "conf").has_value() && bundle.pathForResource("DejaVuSans", "ttf"),
          "the bundle has no fonts");
    check(bundle.pathForResource("DL_ZOOM", "json").has_value(), "the bundle has no animations");
    if (failures == 0) std::puts("public_host: passed");
    return failures == 0 ? 0 : 1;
}
