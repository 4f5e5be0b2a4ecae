#include "platform/network/HttpClient.hpp"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

namespace kavri::platform {
namespace {

/// A loopback port whose connections the kernel completes but nobody ever answers: a TLS
/// handshake against it waits forever.
class SilentListener {
public:
    SilentListener() : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(fd_, 4) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            return;
        }
        port_ = ntohs(address.sin_port);
    }
    ~SilentListener() {
        if (fd_ >= 0) ::close(fd_);
    }
    uint16_t port() const { return port_; }

private:
    int fd_;
    uint16_t port_ = 0;
};

TEST(HttpClient, TotalTimeLimitEndsATransferThatNeverStalls) {
    SilentListener listener;
    ASSERT_NE(listener.port(), 0);
    HttpRequest request;
    request.url = "https://127.0.0.1:" + std::to_string(listener.port()) + "/font";
    request.stallTimeoutSeconds = 600;
    request.totalTimeoutSeconds = 1;
    const auto started = std::chrono::steady_clock::now();
    const auto response = HttpClient::performNow(request);
    EXPECT_FALSE(response.completed);
    EXPECT_FALSE(response.error.empty());
    // Far below the stall limit: the total limit ended it.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(60));
}

}  // namespace
}  // namespace kavri::platform
