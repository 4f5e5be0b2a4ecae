#include "presentation/helper/KavriBundleHelper.hpp"

namespace kavri {

KavriBundleHelper& KavriBundleHelper::shared() {
    static KavriBundleHelper instance;
    return instance;
}

}  // namespace kavri
