#pragma once

#include <opencv2/core.hpp>

// Raises an OpenCV error (thrown as cv::Exception) with the given code, message and reporting
// function when `condition` does not hold. The message is spelled out rather than stringised so
// that it stays exactly as callers and tests expect whatever the formatting of the condition.
#define KVR_REQUIRE_CODE(condition, code, message, function)                            \
    do {                                                                                \
        if (!(condition)) cv::error((code), (message), (function), __FILE__, __LINE__); \
    } while (false)

#define KVR_REQUIRE(condition, message, function) KVR_REQUIRE_CODE(condition, cv::Error::StsAssert, message, function)
