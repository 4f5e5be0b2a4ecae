/*
 * Tests KavriImage, which builds its bitmap on demand, and a few helpers used alongside it. A
 * video frame can back two images, full colour and grayscale, sharing one pixel buffer and one
 * identifier. A still photo hands back its own bitmap, and bitmap() caches its first result, even
 * when threads race for it. Further tests cover rotated and resized, that saveToDocuments leaves a
 * redirected documents directory empty, and how KavriImageCache evicts, replaces and clears
 * entries by identifier.
 */
#include "basics/KavriImage.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "TempDirectory.hpp"
#include "basics/BitmapExtensions.hpp"
#include "basics/KavriImageCache.hpp"
#include "kavri/ByteBufferExtensions.hpp"
#include "platform/foundation/FileManager.hpp"
#include "platform/media/FrameConversion.hpp"

namespace kavri {
namespace {

// A solid BGR colour converted to a bi-planar full-range buffer: plane 0 holds luminance, which
// the grayscale test reads directly.
std::shared_ptr<platform::PixelBuffer> frameBuffer(int width, int height, cv::Scalar bgr) {
    return platform::FrameConversion::pixelBufferFromBGR(cv::Mat(height, width, CV_8UC3, bgr),
                                                         platform::PixelFormat::k420YpCbCr8BiPlanarFullRange);
}

TEST(KavriImage, VideoFramePairSharesBufferIdentifierAndSize) {
    auto buffer = frameBuffer(64, 48, {30, 140, 210});
    KavriImage full(buffer, KavriImage::ImageFormat::full, 42, false, nullptr);
    KavriImage gray(buffer, KavriImage::ImageFormat::grayscale, 42, false, nullptr);
    EXPECT_EQ(full.width(), 64);
    EXPECT_EQ(full.height(), 48);
    EXPECT_EQ(gray.width(), 64);
    // Reading width and height leaves the shared buffer unlocked.
    EXPECT_EQ(buffer->lockCount(), 0);
    auto colour = full.bitmap();
    ASSERT_TRUE(colour);
    EXPECT_FALSE(colour->isGrayscale());
    EXPECT_NEAR(colour->pixels().at<cv::Vec4b>(10, 10)[0], 210, 2);
    auto luminance = gray.bitmap();
    ASSERT_TRUE(luminance);
    EXPECT_TRUE(luminance->isGrayscale());
    // The offset uses bytesPerRowOfPlane rather than the width because rows of a plane may be
    // padded past 64 bytes.
    EXPECT_EQ(luminance->pixels().at<uint8_t>(5, 7),
              buffer->baseAddressOfPlane(0)[5 * buffer->bytesPerRowOfPlane(0) + 7]);
    EXPECT_EQ(full.bitmap(), colour);  // cached: the same object
}

TEST(KavriImage, StillPhotoAndEmptyImage) {
    // cv::Mat takes rows first, so this photo is 1080 wide and 1920 high, as the checks below
    // expect.
    auto photo = platform::Bitmap::make(cv::Mat(1920, 1080, CV_8UC4, cv::Scalar::all(9)));
    KavriImage still(nullptr, KavriImage::ImageFormat::full, 1, true, photo);
    EXPECT_EQ(still.width(), 1080);
    EXPECT_EQ(still.height(), 1920);
    EXPECT_EQ(still.bitmap(), photo);
    KavriImage grayPhoto(nullptr, KavriImage::ImageFormat::grayscale, 1, true, photo);
    // The grayscale format does not change a photo: the same bitmap object is returned.
    EXPECT_EQ(grayPhoto.bitmap(), photo);
    KavriImage empty(nullptr, KavriImage::ImageFormat::full, 1, false, nullptr);
    EXPECT_EQ(empty.width(), 0);
    EXPECT_EQ(empty.height(), 0);
    // With neither a buffer nor a photo the size is 0 × 0 and bitmap() gives a null pointer.
    EXPECT_FALSE(empty.bitmap());
}

TEST(KavriImage, ConcurrentBitmapCallsGetOneImage) {
    KavriImage full(frameBuffer(320, 240, {1, 2, 3}), KavriImage::ImageFormat::full, 1, false, nullptr);
    std::vector<platform::BitmapPtr> results(4);
    std::vector<std::thread> threads;
    // Four threads ask for the bitmap at once; every one must get the same pointer, so only one
    // built bitmap is kept.
    for (size_t i = 0; i < results.size(); ++i) threads.emplace_back([&, i] { results[i] = full.bitmap(); });
    for (auto& thread : threads) thread.join();
    for (const auto& result : results) EXPECT_EQ(result, results[0]);
}

TEST(BitmapExtensions, RotatedAndResized) {
    auto source = platform::Bitmap::make(cv::Mat(100, 200, CV_8UC4, cv::Scalar::all(50)));
    auto turned = rotated(source, 90);
    EXPECT_EQ(turned->size(), (platform::Size{100, 200}));
    // A factor of 1.0 returns the source object itself, 0.5 halves 200 × 100 to 100 × 50, and 0
    // gives a null pointer.
    EXPECT_EQ(resized(source, 1.0f), source);
    EXPECT_EQ(resized(source, 0.5f)->size(), (platform::Size{100, 50}));
    EXPECT_FALSE(resized(source, 0.0f));
}

TEST(ByteBufferExtensions, SaveToDocumentsWritesNoFile) {
    test::TempDirectory documents;
    auto& files = platform::FileManager::defaultManager();
    // Pointing the documents directory at a temporary one lets the test see any file the call
    // writes.
    files.setDocumentDirectory(documents.path());
    const std::vector<uint8_t> jpeg{0xFF, 0xD8, 0xFF, 0xD9};
    saveToDocuments(jpeg, "frame.jpg");
    // The override is undone before the checks so it does not carry into later tests.
    files.setDocumentDirectory(std::nullopt);
    EXPECT_TRUE(std::filesystem::is_empty(documents.path()));
    // The name is also checked in the working directory, in case the file was written there
    // instead.
    EXPECT_FALSE(std::filesystem::exists("frame.jpg"));
}

// The cache keys entries by identifier alone, so these images need no picture.
std::shared_ptr<KavriImage> imageWithId(uint64_t identifier) {
    return std::make_shared<KavriImage>(nullptr, KavriImage::ImageFormat::full, identifier, false, nullptr);
}

TEST(KavriImageCache, EvictsOldestHalfPlusOnePastCapacity) {
    KavriImageCache cache(50);
    for (uint64_t id = 1; id <= 50; ++id) cache.put(imageWithId(id));
    EXPECT_EQ(cache.count(), 50u);
    cache.put(imageWithId(51));
    EXPECT_EQ(cache.count(), 51u);
    // Past capacity the oldest half plus one are dropped: with 51 held, ids 1 to 26 go, and adding
    // 100 leaves 51 − 26 + 1 = 26.
    cache.put(imageWithId(100));
    EXPECT_EQ(cache.count(), 26u);
    EXPECT_FALSE(cache.get(26));
    EXPECT_TRUE(cache.get(27));
    EXPECT_TRUE(cache.get(51));
    EXPECT_TRUE(cache.get(100));  // the new image is never evicted by its own put
}

TEST(KavriImageCache, ReplaceKeepOneAndClear) {
    KavriImageCache cache(50);
    auto first = imageWithId(7);
    cache.put(first);
    auto replacement = imageWithId(7);
    // A second image with identifier 7 replaces the first rather than adding an entry.
    cache.put(replacement);
    EXPECT_EQ(cache.count(), 1u);
    EXPECT_EQ(cache.get(7), replacement);
    cache.put(imageWithId(8));
    // Asking to keep an identifier that is not cached removes nothing: both entries stay.
    cache.removeAllExceptOne(99);
    EXPECT_EQ(cache.count(), 2u);
    cache.removeAllExceptOne(8);
    EXPECT_EQ(cache.count(), 1u);
    EXPECT_TRUE(cache.get(8));
    cache.clear();
    EXPECT_FALSE(cache.get(8));
}

}  // namespace
}  // namespace kavri
