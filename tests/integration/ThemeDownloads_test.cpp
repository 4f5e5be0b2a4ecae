/*
 * Checks theme assets fetched over HTTPS from the reference server on loopback. Fonts are stored
 * in a temporary documents directory and registered, Lottie animations are loaded once and then
 * served from a shared cache, and images and GIFs are decoded from the answer bytes. Each test
 * sets a scenario that maps a "METHOD target" key to a status and a body given as JSON, plain text
 * or base64 bytes. It then counts what the server saw through its "http" transcript entries. SetUp
 * points the file manager at a fresh directory and empties the shared animation cache and the font
 * assets, so no test sees another's downloads; TearDown undoes the font and directory changes
 * before the base teardown.
 */
#include <gtest/gtest.h>

#include <boost/beast/core/detail/base64.hpp>
#include <fstream>
#include <sstream>

#include "IntegrationFixture.hpp"
#include "StdoutCapture.hpp"
#include "TempDirectory.hpp"
#include "networking/KavriRESTClient.hpp"
#include "platform/foundation/FileManager.hpp"
#include "platform/media/Bitmap.hpp"
#include "platform/media/Jpeg.hpp"
#include "platform/ui/GifDecoder.hpp"
#include "platform/ui/ImageView.hpp"
#include "theme/KavriFontAssets.hpp"
#include "theme/KavriLottieAnimationLoader.hpp"
#include "theme/KavriStyle.hpp"
#include "theme/extension/LottieAnimationCache.hpp"
#include "theme/extension/LottieAnimationExtension.hpp"
#include "theme/extension/UIImageGifExtension.hpp"
#include "theme/extension/UIImageViewExtension.hpp"
#include "theme/helper/KavriBundleHelper.hpp"

namespace kavri {
namespace {

/// Fonts, animations and images fetched from the reference server over HTTPS on loopback.
class ThemeDownloadsTest : public test::IntegrationTest {
protected:
    void SetUp() override {
        IntegrationTest::SetUp();
        // Downloads land in this test's own temporary directory, and the font test checks the
        // stored file by its path under it.
        platform::FileManager::defaultManager().setDocumentDirectory(documents.path());
        // The cache is shared across the process, so without this an earlier test's entry could
        // satisfy the one-request counts of the animation test.
        LottieAnimationCache::shared().clearCache();
        // Font registrations are process-wide; resetting makes fontURLs() start from the defaults
        // that the font test compares against.
        KavriFontAssets::reset();
    }
    void TearDown() override {
        // Reset again so later tests see no font registered from this test's temporary directory.
        KavriFontAssets::reset();
        // nullopt removes the override set in SetUp.
        platform::FileManager::defaultManager().setDocumentDirectory(std::nullopt);
        IntegrationTest::TearDown();
    }

    std::string url(const std::string& path) const { return "https://" + server->hostNames().front() + path; }

    static nlohmann::json bundleAnimation(const std::string& name) {
        // The optional path is dereferenced, so the named animation must exist in the bundle; a
        // parse failure throws and fails the test.
        std::ifstream in(*LottieAnimationExtension::bundleAnimationPath(name));
        return nlohmann::json::parse(in);
    }

    /// A file of the framework bundle.
    static std::filesystem::path bundleFile(const std::string& name, const std::string& type) {
        // Gives an empty path when the bundle lacks the resource, so a later read finds no file
        // instead of this call throwing.
        return KavriBundleHelper::shared().bundle.pathForResource(name, type).value_or("");
    }

    /// A file's bytes in the scenario's binary body form.
    static std::string base64Of(const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        std::stringstream content;
        // Copies every byte of the file, since the stream was opened in binary mode.
        content << in.rdbuf();
        const std::string bytes = content.str();
        // encoded_size gives the buffer length; for example, a 5-byte file needs ceil(5/3)*4 = 8
        // characters.
        std::string encoded(boost::beast::detail::base64::encoded_size(bytes.size()), '\0');
        // encode returns the number of characters it actually wrote, and the resize trims the
        // buffer to exactly that.
        encoded.resize(boost::beast::detail::base64::encode(encoded.data(), bytes.data(), bytes.size()));
        return encoded;
    }

    size_t requestsFor(const std::string& target) const {
        size_t count = 0;
        // Counts exact target matches only; an entry without a "target" reads as "" and never
        // matches a non-empty target.
        for (const auto& entry : entries("http")) count += entry.value("target", "") == target ? 1 : 0;
        return count;
    }

    // A fresh directory per test; SetUp makes its path the documents directory.
    test::TempDirectory documents;
};

// The scenario key holds the encoded target. The space and slash of "s 1/2" must therefore reach
// the server as %20 and %2F inside one path segment. The 500 answer must leave fontURLs at its
// defaults and write no file.
TEST_F(ThemeDownloadsTest, DownloadedFontIsRegisteredAndAnErrorPageNeverStored) {
    KavriRESTClient client(*devEndpoint());
    const auto defaults = KavriFontAssets::fontURLs();

    // The session key is one encoded path segment; an error page is never stored.
    server->setScenario({{"rest", {{"GET /api/v1/resources/s%201%2F2/font/bold", {{"status", 500}}}}}});
    KavriFontAssets::setFontAssets({"bold"}, "s 1/2", client);
    EXPECT_EQ(requestsFor("/api/v1/resources/s%201%2F2/font/bold"), 1u);
    EXPECT_EQ(KavriFontAssets::fontURLs(), defaults);
    EXPECT_FALSE(std::filesystem::exists(documents.path() / "kavri_platform_font_url_bold"));

    // A real font file served for the bold face: stored under the key's name, then registered,
    // and the face now draws with the downloaded font.
    server->setScenario({{"rest",
                          {{"GET /api/v1/resources/SESSION-1/font/bold",
                            {{"body_base64", base64Of(bundleFile("DejaVuSans-Bold", "ttf"))}}}}}});
    // Same face with a plain key; this time the body holds the bytes of a real bundled font.
    KavriFontAssets::setFontAssets({"bold"}, "SESSION-1", client);
    const auto stored = documents.path() / "kavri_platform_font_url_bold";
    // The stored path is the documents directory joined with the key's name, and the registered
    // URL points at it.
    ASSERT_EQ(KavriFontAssets::fontURLs().at(AssetFontKey::kavri_platform_font_url_bold), stored);
    // Equal sizes show that the decoded body was written whole.
    EXPECT_EQ(std::filesystem::file_size(stored), std::filesystem::file_size(bundleFile("DejaVuSans-Bold", "ttf")));
    // Font names and families are checked only after configure(), which the test expects to apply
    // the registered font.
    KavriStyle::configure();
    EXPECT_EQ(KavriFontAssets::fontNames().at(FontFace::Bold), "DejaVuSans-Bold");
    EXPECT_EQ(FontFaces::toFont(FontFace::Bold, 12).family, "DejaVu Sans");
}

// Animation loads complete only through the main loop. A 404 and a 2xx body that is not an
// animation both deliver null, and repeated loads of one address share a single request.
TEST_F(ThemeDownloadsTest, AnimationUrlsLoadOnceAndComeFromTheCacheAfterwards) {
    server->setScenario({{"rest",
                          {{"GET /anim/check.json", {{"body", bundleAnimation("checkmark")}}},
                           {"GET /anim/missing.json", {{"status", 404}, {"body_text", "not found"}}},
                           {"GET /anim/page.json", {{"body_text", "<html>not an animation</html>"}}}}}});
    // Keyed by path; a failed load is stored as a null animation.
    std::map<std::string, std::shared_ptr<platform::LottieAnimation>> results;
    for (const char* path : {"/anim/check.json", "/anim/missing.json", "/anim/page.json"}) {
        LottieAnimationExtension::loadedFrom(url(path),
                                             [&results, path](auto animation) { results[path] = animation; });
    }
    // More loads of the check mark while it is being fetched (a screen asks at every frame).
    std::vector<std::shared_ptr<platform::LottieAnimation>> waiting;
    // Three more loads of the same address while the first fetch is in flight. Each must receive
    // the very object the first load gets, and none may send a request of its own.
    for (int frame = 0; frame < 3; ++frame) {
        LottieAnimationExtension::loadedFrom(url("/anim/check.json"),
                                             [&](auto animation) { waiting.push_back(animation); });
    }
    // Nothing has been delivered yet, because the callbacks wait for the loop to run.
    EXPECT_TRUE(results.empty());
    ASSERT_TRUE(pumpUntil([&] { return results.size() == 3 && waiting.size() == 3; }));
    EXPECT_TRUE(results["/anim/check.json"]);
    EXPECT_FALSE(results["/anim/missing.json"]);
    EXPECT_FALSE(results["/anim/page.json"]);
    for (const auto& animation : waiting) EXPECT_EQ(animation, results["/anim/check.json"]);

    std::shared_ptr<platform::LottieAnimation> again;
    // Answered from the cache: the same pointer comes back and the request count stays at one.
    LottieAnimationExtension::loadedFrom(url("/anim/check.json"), [&](auto animation) { again = animation; });
    EXPECT_EQ(again, results["/anim/check.json"]);
    EXPECT_EQ(requestsFor("/anim/check.json"), 1u);

    // A new session's warm-up empties the cache and fetches again; a screen that asks meanwhile
    // waits for that fetch.
    KavriLottieAnimationLoader::downloadAnimationToCache({url("/anim/check.json"), "loading"});
    EXPECT_FALSE(LottieAnimationCache::shared().contains(url("/anim/check.json")));
    std::shared_ptr<platform::LottieAnimation> warmed;
    LottieAnimationExtension::loadedFrom(url("/anim/check.json"), [&](auto animation) { warmed = animation; });
    ASSERT_TRUE(pumpUntil([&] { return warmed != nullptr; }));
    EXPECT_TRUE(LottieAnimationCache::shared().contains(url("/anim/check.json")));
    EXPECT_EQ(requestsFor("/anim/check.json"), 2u);
}

// An invalid address and a 404 leave the view's image untouched, a 2xx body that is no image
// clears it, and a real PNG replaces it.
TEST_F(ThemeDownloadsTest, ImageFromUrlChangesTheViewOnlyForSuccessfulAnswers) {
    server->setScenario({{"rest",
                          {{"GET /img/missing.png", {{"status", 404}, {"body_text", "nope"}}},
                           {"GET /img/text.png", {{"body_text", "plain text"}}},
                           {"GET /img/cross.png", {{"body_base64", base64Of(bundleFile("KAVRI_Cross", "png"))}}}}}});
    auto kept = std::make_shared<platform::ImageView>();
    auto cleared = std::make_shared<platform::ImageView>();
    auto shown = std::make_shared<platform::ImageView>();
    // A 4 x 4 black image as the prior content, so the untouched view can be compared by pointer
    // at the end.
    const auto previous = platform::Image::filled({4, 4}, platform::Color::black());
    kept->setImage(previous);
    cleared->setImage(previous);

    // An invalid address sends no request, as the final count of three http entries shows.
    UIImageViewExtension::imageFromUrl(kept, "not a url");
    UIImageViewExtension::imageFromUrl(kept, url("/img/missing.png"));
    // Waits for the server to log the 404 request. runUntilIdle after the cleared view then lets
    // the 404 answer's handling run on the loop before kept is checked.
    ASSERT_TRUE(server->waitFor([](const nlohmann::json& e) { return e.value("target", "") == "/img/missing.png"; }));
    // A 2xx answer that is no image empties the view; by then the 404 answer has come back too.
    UIImageViewExtension::imageFromUrl(cleared, url("/img/text.png"));
    ASSERT_TRUE(pumpUntil([&] { return cleared->image() == nullptr; }));
    runUntilIdle();
    EXPECT_EQ(kept->image(), previous);

    UIImageViewExtension::imageFromUrl(shown, url("/img/cross.png"));
    ASSERT_TRUE(pumpUntil([&] { return shown->image() != nullptr; }));
    const auto expected = platform::Image::fromFile(bundleFile("KAVRI_Cross", "png"));
    EXPECT_EQ(shown->image()->pixelWidth(), expected->pixelWidth());
    EXPECT_EQ(shown->image()->pixelHeight(), expected->pixelHeight());
    // Exactly three requests, for missing, text and cross; the invalid address made none.
    EXPECT_EQ(entries("http").size(), 3u);
}

// Each body is served under the file extension of another format, so the view must decode from the
// bytes themselves and not from the address.
TEST_F(ThemeDownloadsTest, ServerImagesDecodeAsPngJpegOrGifWhateverTheAddressSays) {
    // A solid 24 x 16 JPEG of a known colour.
    cv::Mat orange(16, 24, CV_8UC4, cv::Scalar(255, 128, 0, 255));
    // High quality keeps the lossy encoding within the colour tolerances checked at the centre
    // below.
    const auto jpeg = platform::Jpeg::encode(*platform::Bitmap::make(orange), 0.95);
    // The same base64 step as base64Of, applied to bytes held in memory instead of a file.
    const std::string jpegBase64 = [&] {
        std::string encoded(boost::beast::detail::base64::encoded_size(jpeg.size()), '\0');
        encoded.resize(boost::beast::detail::base64::encode(encoded.data(), jpeg.data(), jpeg.size()));
        return encoded;
    }();
    const auto png = platform::Image::fromFile(bundleFile("KAVRI_Cross", "png"));
    const auto gif = platform::GifDecoder::decodeFile(bundleFile("kavri_ic_hand_with_card_small", "gif"));
    ASSERT_TRUE(png);
    ASSERT_TRUE(gif);
    // A GIF shown in a view appears as its first frame, so that frame is the reference.
    const auto firstFrame = gif->frames.front();

    // Each served under the name of another kind.
    server->setScenario(
        {{"rest",
          {{"GET /img/png.jpg", {{"body_base64", base64Of(bundleFile("KAVRI_Cross", "png"))}}},
           {"GET /img/jpeg.gif", {{"body_base64", jpegBase64}}},
           {"GET /img/gif.png", {{"body_base64", base64Of(bundleFile("kavri_ic_hand_with_card_small", "gif"))}}}}}});
    struct Case {
        const char* path;
        std::shared_ptr<platform::Image> expected;  // none: compared with the orange JPEG
    };
    for (const Case& c :
         {Case{"/img/png.jpg", png}, Case{"/img/jpeg.gif", nullptr}, Case{"/img/gif.png", firstFrame}}) {
        auto view = std::make_shared<platform::ImageView>();
        UIImageViewExtension::imageFromUrl(view, url(c.path));
        ASSERT_TRUE(pumpUntil([&] { return view->image() != nullptr; })) << c.path;
        const auto shown = view->image();
        // JPEG is lossy, so it is checked by its size and a tolerant sample at the centre, which
        // is (12, 8) for the 24 x 16 picture, instead of pixel by pixel.
        if (!c.expected) {
            ASSERT_EQ(shown->pixelWidth(), 24) << c.path;
            ASSERT_EQ(shown->pixelHeight(), 16) << c.path;
            const auto centre = shown->pixel(12, 8);
            EXPECT_NEAR(centre.red, 1.0, 0.05) << c.path;
            EXPECT_NEAR(centre.green, 0.5, 0.05) << c.path;
            EXPECT_NEAR(centre.blue, 0.0, 0.05) << c.path;
            continue;
        }
        ASSERT_EQ(shown->pixelWidth(), c.expected->pixelWidth()) << c.path;
        ASSERT_EQ(shown->pixelHeight(), c.expected->pixelHeight()) << c.path;
        // Samples every third pixel in each direction and compares alpha and red within small
        // tolerances.
        for (int y = 0; y < shown->pixelHeight(); y += 3) {
            for (int x = 0; x < shown->pixelWidth(); x += 3) {
                const auto a = shown->pixel(x, y), b = c.expected->pixel(x, y);
                ASSERT_NEAR(a.alpha, b.alpha, 0.01) << c.path << " at " << x << "," << y;
                ASSERT_NEAR(a.red, b.red, 0.02) << c.path << " at " << x << "," << y;
            }
        }
    }
}

// A GIF fetched from an https address must decode to as many frames, with the same duration, as
// the bundle copy. An error answer, even one whose body text starts like a GIF, yields nothing and
// prints one line.
TEST_F(ThemeDownloadsTest, GifFromHttpsUrlDecodesOnlySuccessfulAnswers) {
    server->setScenario(
        {{"rest",
          {{"GET /gif/hand.gif", {{"body_base64", base64Of(bundleFile("kavri_ic_hand_with_card_small", "gif"))}}},
           {"GET /gif/missing.gif", {{"status", 404}, {"body_text", "GIF89a but an error page"}}}}}});
    const auto remote = UIImageGifExtension::gifUrl(url("/gif/hand.gif"));
    const auto local = UIImageGifExtension::gifName("kavri_ic_hand_with_card_small");
    ASSERT_TRUE(remote);
    ASSERT_TRUE(local);
    EXPECT_EQ(remote->images().size(), local->images().size());
    EXPECT_EQ(remote->duration(), local->duration());

    // Captures stdout so the exact failure line can be compared.
    test::StdoutCapture output;
    EXPECT_FALSE(UIImageGifExtension::gifUrl(url("/gif/missing.gif")));
    EXPECT_EQ(output.take(),
              std::string("KavriGif: Cannot turn image named \"") + url("/gif/missing.gif") + "\" into NSData\n");
}

}  // namespace
}  // namespace kavri
