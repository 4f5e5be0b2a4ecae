/*
 * The one process-wide Application, made on first use.
 */
#include "platform/app/Application.hpp"

namespace kavri::platform {

Application& Application::shared() {
    static Application application;
    return application;
}

}  // namespace kavri::platform
