/*
 * Times the MessagePack side of the websocket messages: packing a segmentation request that
 * carries a 100 KB picture, and decoding a classification reply. The reply is built and packed
 * once with MessagePackEncoder before the loop, so only ClassificationResponse's parsing is timed.
 * Both benchmarks report throughput through SetBytesProcessed.
 */
#include <benchmark/benchmark.h>

#include "networking/websockets/ClassificationResponse.hpp"
#include "networking/websockets/SegmentationRequest.hpp"
#include "networking/websockets/data/DocumentOption.hpp"

namespace kavri {
namespace {

/// Packing the segmentation request that carries a camera picture of 100 KB.
void BM_PackSegmentationRequest100KB(benchmark::State& state) {
    // 102,400 bytes, all the same value.
    const Bytes image(100 * 1024, 0x5a);
    for (auto _ : state) {
        // Built inside the loop, so each iteration times construction together with packing.
        SegmentationRequest request(42, "session-key-0123456789", SessionState::FRONT_SEGMENTATION, true, true, image);
        Bytes bytes = request.packedBytes();
        benchmark::DoNotOptimize(bytes.data());
    }
    // Only the picture's bytes count, 102,400 per iteration, not the packed frame's.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(image.size()));
}
BENCHMARK(BM_PackSegmentationRequest100KB);

/// A classification reply as the server sends it: five verdicts, ten countries with three
/// document types each, and five classification options, plus one feedback message.
Bytes classificationReply() {
    auto payload = std::make_shared<ClassificationResponsePayload>();
    for (int i = 0; i < 5; ++i) {
        auto verdict = std::make_shared<ClassificationResult>();
        verdict->classification = "ID_CARD_CLASS_" + std::to_string(i);
        // The probabilities are 0.9, 0.8, 0.7, 0.6 and 0.5.
        verdict->probability = 0.9 - 0.1 * i;
        payload->classifications.push_back(verdict);
        // The same verdict object goes into both the list and the options map, under the keys
        // "option_0" to "option_4".
        payload->classificationOptions["option_" + std::to_string(i)] = verdict;
    }
    for (int i = 0; i < 10; ++i) {
        auto option = std::make_shared<DocumentOption>();
        option->countryCode = "C" + std::to_string(i);
        option->documentTypes = {DocumentType::PASSPORT, DocumentType::IDCARD, DocumentType::RESIDENCE_PERMIT};
        payload->documentOptions["Country number " + std::to_string(i)] = option;
    }
    MessagePackEncoder encoder;
    // Each add returns the encoder, and the keys are written in the order of the calls.
    encoder.add("id", 12)
        .add("command", "CLASSIFICATION")
        .add("version", "2.10.0")
        .add("token", "session-key-0123456789")
        .add("next_state", "FRONT_TRACKING_CONFIRMATION")
        .add("feedbackMessages", std::vector<std::shared_ptr<Message>>{std::make_shared<Message>()})
        .add("confirmMessages", std::vector<std::shared_ptr<Message>>{})
        .add("data", *payload);
    return encoder.pack();
}

void BM_DecodeClassificationReply(benchmark::State& state) {
    const Bytes frame = classificationReply();
    for (auto _ : state) {
        // Decoding happens inside the loop. Reading the classification count keeps the decoded
        // result from being optimised away.
        ClassificationResponse response(frame);
        benchmark::DoNotOptimize(response.data->classifications.size());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(frame.size()));
    // Reports the packed reply's size alongside the throughput.
    state.counters["frame_bytes"] = static_cast<double>(frame.size());
}
BENCHMARK(BM_DecodeClassificationReply);

}  // namespace
}  // namespace kavri

BENCHMARK_MAIN();
