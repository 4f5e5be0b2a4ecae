#pragma once

#include <memory>

#include "basics/KavriImage.hpp"

namespace kavri {

/// Receives the frames and photos of a capture controller: video frames synchronously on the
/// controller's "SampleBuffer" queue (so it must return quickly), stills on the photo queue.
class KavriImageReceiverProtocol {
public:
    virtual ~KavriImageReceiverProtocol() = default;
    virtual void receive(const std::shared_ptr<KavriImage>& image) = 0;
};

}  // namespace kavri
