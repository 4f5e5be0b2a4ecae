#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "WireBytes.hpp"
#include "services/KavriOCRService.hpp"
#include "services/system/KavriTrackingServiceProtocol.hpp"

namespace kavri::test {

/// A tracker that never tracks: the reading step only needs one to exist.
class IdleTracker final : public KavriTrackingServiceProtocol {
public:
    void startTracking(const std::shared_ptr<KavriImage>&, const Corners&, std::function<void(bool)>) override {}
    void stopTracking() override {}
    bool isTrackingActive() const override { return false; }
    void addListener(const std::shared_ptr<KavriTrackingServiceListener>&) override {}
    void removeListener(const std::shared_ptr<KavriTrackingServiceListener>&) override {}
};

/// Gives `ocr` the reading step's reply for the first (0) or the second (1) document.
inline void readDocument(KavriOCRService& ocr, int documentNumber) {
    using namespace wire;
    ocr.start(SessionState::FRONT_OCR);
    ocr.processResult(map(5) + kv("id", fixint(4)) + kv("command", str("OCR")) + kv("version", str("2.10.0")) +
                      kv("next_state", str("OCR_CONFIRMATION")) +
                      kv("data", map(3) + kv("ocr_results", array(0)) + kv("ocr_success", boolean(true)) +
                                     kv("document_number", fixint(documentNumber))));
    ASSERT_TRUE(ocr.result());
    ASSERT_EQ(ocr.result()->documentNumber, documentNumber);
}

}  // namespace kavri::test
