/*
 * Checks that HttpClient::performNow, against a listener that never answers, ends once its
 * one-second total limit passes although its stall limit is ten minutes, and reports the request
 * as not completed with an error.
 */
#include "platform/network/HttpClient.hpp"

#include <gtest/gtest.h>

#include <chrono>

#include "SilentListener.hpp"

namespace kavri::platform {
namespace {

using test::SilentListener;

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
