#pragma once

#include <fstream>
#include <iterator>
#include <string>

#include "theme/extension/LottieAnimationExtension.hpp"

namespace kavri::test {

/// The document of the framework bundle's animation of that name, as a server might send it.
inline std::string bundleAnimationDocument(const std::string& name) {
    std::ifstream in(LottieAnimationExtension::bundleAnimationPath(name).value_or(""));
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace kavri::test
