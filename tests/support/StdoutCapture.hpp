#pragma once

#include <gtest/gtest.h>

#include <string>

namespace kavri::test {

/// Collects what is written to standard output while alive (the codec reports its failures
/// there, not through the logger).
class StdoutCapture {
public:
    StdoutCapture() { testing::internal::CaptureStdout(); }
    ~StdoutCapture() {
        if (!taken_) testing::internal::GetCapturedStdout();
    }
    std::string take() {
        taken_ = true;
        return testing::internal::GetCapturedStdout();
    }

private:
    bool taken_ = false;
};

}  // namespace kavri::test
