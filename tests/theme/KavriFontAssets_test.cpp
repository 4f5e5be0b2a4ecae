/*
 * Tests KavriFontAssets, which ties each FontFace to an AssetFontKey, a default font name and a
 * file URL, and downloads faces the server names into the documents directory. A fixture points
 * the documents directory at a temporary folder and installs a transfer hook that records every
 * request and returns the mutable answer field, so each test drives success or failure without a
 * network. setFontAssets downloads, stores and repoints fontURLs, and reset restores the defaults.
 * KavriStyle::configure then registers the files and records their names in fontNames. A second
 * fixture checks registration through UIFontExtension::registerFont and the face-to-font lookup in
 * FontFaces::toFont.
 */
#include "theme/KavriFontAssets.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <iostream>
#include <iterator>
#include <map>
#include <sstream>

#include "ManualClockFixture.hpp"
#include "RegisteredFonts.hpp"
#include "TempDirectory.hpp"
#include "networking/KavriRESTClient.hpp"
#include "platform/foundation/FileManager.hpp"
#include "platform/foundation/URL.hpp"
#include "platform/network/HttpClient.hpp"
#include "platform/ui/FontRegistry.hpp"
#include "theme/KavriStyle.hpp"
#include "theme/extension/UIFontExtension.hpp"

namespace kavri {
namespace {

class KavriFontAssetsTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::FileManager::defaultManager().setDocumentDirectory(documents.path());
        // The hook captures this and returns answer as it is at call time, so a test that
        // reassigns answer changes every later download.
        KavriFontAssets::setTransfer([this](const platform::HttpRequest& request) {
            requests.push_back(request);
            return answer;
        });
        KavriFontAssets::reset();
    }
    // KavriFontAssets and the file manager are reached through static calls, so their state
    // outlives the fixture; clearing the hook drops the captured this, and clearing the directory
    // stops later tests from writing into a deleted temporary folder.
    void TearDown() override {
        KavriFontAssets::setTransfer(nullptr);
        KavriFontAssets::reset();
        platform::FileManager::defaultManager().setDocumentDirectory(std::nullopt);
    }

    test::TempDirectory documents;
    std::vector<platform::HttpRequest> requests;
    // Each download defaults to a working transport, status 200 and the body "font bytes"; the
    // byte vectors compared later spell out this body.
    platform::HttpResponse answer{true, 200, "font bytes", ""};
    KavriRESTClient restClient;
};

// Untouched state: fontNames equals the default names, fontURLs has five entries, and each default
// file is named after its default font plus .otf. fromRawValue is case-sensitive, so "bold" gives
// no face.
TEST_F(KavriFontAssetsTest, TablesStartFromTheDefaults) {
    EXPECT_EQ(KavriFontAssets::defaultFontAssetNames().at(FontFace::Regular), "Wotfard-Regular");
    EXPECT_EQ(KavriFontAssets::fontNames(), KavriFontAssets::defaultFontAssetNames());
    EXPECT_EQ(KavriFontAssets::fontFaceAndKey().at(FontFace::Bold), AssetFontKey::kavri_platform_font_url_bold);
    ASSERT_EQ(KavriFontAssets::fontURLs().size(), 5u);
    EXPECT_EQ(KavriFontAssets::fontURLs().at(AssetFontKey::kavri_platform_font_url_light).filename(),
              "Wotfard-Light.otf");
    EXPECT_EQ(FontFaces::fromRawValue("Bold"), FontFace::Bold);
    EXPECT_FALSE(FontFaces::fromRawValue("bold"));
}

TEST_F(KavriFontAssetsTest, EveryFaceWithItsKeyDefaultNameAndFile) {
    // Per face in case order: its raw value, its key's raw value, its default font name and the
    // name the server's face list uses for it.
    struct Row {
        FontFace face;
        const char* raw;
        AssetFontKey key;
        const char* keyRaw;
        const char* defaultName;
        const char* serverName;
    };
    const Row rows[] = {
        {FontFace::Regular, "Regular", AssetFontKey::kavri_platform_font_url_regular, "kavri_platform_font_url_regular",
         "Wotfard-Regular", "regular"},
        {FontFace::Thin, "Thin", AssetFontKey::kavri_platform_font_url_thin, "kavri_platform_font_url_thin",
         "Wotfard-Thin", "thin"},
        {FontFace::Medium, "Medium", AssetFontKey::kavri_platform_font_url_medium, "kavri_platform_font_url_medium",
         "Wotfard-Medium", "medium"},
        {FontFace::Bold, "Bold", AssetFontKey::kavri_platform_font_url_bold, "kavri_platform_font_url_bold",
         "Wotfard-Bold", "bold"},
        {FontFace::Light, "Light", AssetFontKey::kavri_platform_font_url_light, "kavri_platform_font_url_light",
         "Wotfard-Light", "light"},
    };
    // Five faces and five keys, and every lookup table has one entry per face, so the rows below
    // cover every case.
    ASSERT_EQ(FontFaces::allCases().size(), std::size(rows));
    ASSERT_EQ(AssetFontKeys::allCases().size(), std::size(rows));
    EXPECT_EQ(KavriFontAssets::defaultFontAssetNames().size(), std::size(rows));
    EXPECT_EQ(KavriFontAssets::fontKeyAndFace().size(), std::size(rows));
    EXPECT_EQ(KavriFontAssets::fontFaceAndKey().size(), std::size(rows));
    for (size_t i = 0; i < std::size(rows); ++i) {
        const auto& row = rows[i];
        // allCases order must match the row order, and each raw value must round-trip through
        // fromRawValue.
        EXPECT_EQ(FontFaces::allCases()[i], row.face) << row.raw;
        EXPECT_EQ(FontFaces::rawValue(row.face), row.raw);
        EXPECT_EQ(FontFaces::fromRawValue(row.raw), row.face);
        EXPECT_EQ(AssetFontKeys::allCases()[i], row.key) << row.keyRaw;
        EXPECT_EQ(AssetFontKeys::rawValue(row.key), row.keyRaw);
        EXPECT_EQ(KavriFontAssets::defaultFontAssetNames().at(row.face), row.defaultName);
        EXPECT_EQ(KavriFontAssets::fontNames().at(row.face), row.defaultName);
        EXPECT_EQ(KavriFontAssets::fontKeyAndFace().at(row.key), row.face);
        EXPECT_EQ(KavriFontAssets::fontFaceAndKey().at(row.face), row.key);
        // Default file names come from the default font name, e.g. Regular gives
        // Wotfard-Regular.otf.
        EXPECT_EQ(KavriFontAssets::fontURLs().at(row.key).filename(), std::string(row.defaultName) + ".otf");

        // The server's name of the face downloads that face alone, stored under its key's name.
        requests.clear();
        // Example for the light row with session "s": one request ending in /font/light, and the
        // key now points at <documents>/kavri_platform_font_url_light.
        KavriFontAssets::setFontAssets({row.serverName}, "s", restClient);
        ASSERT_EQ(requests.size(), 1u) << row.serverName;
        EXPECT_TRUE(requests[0].url.ends_with(std::string("/font/") + row.serverName)) << requests[0].url;
        EXPECT_EQ(KavriFontAssets::fontURLs().at(row.key), documents.path() / row.keyRaw);
        // reset puts fontURLs back to the defaults, which the next row's default-file check
        // expects.
        KavriFontAssets::reset();
    }
}

TEST_F(KavriFontAssetsTest, DownloadsOnlyTheNamedFacesAndStoresThemUnderTheKeyName) {
    // A snapshot of the defaults, used to check the keys that were not downloaded and the state
    // after reset.
    const auto defaults = KavriFontAssets::fontURLs();
    // Only "bold" leads to a request. "Bold" differs in case and "italic" names no face, so
    // neither causes a download.
    KavriFontAssets::setFontAssets({"bold", "Bold", "italic"}, "session-1", restClient);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_TRUE(requests[0].url.ends_with("api/v1/resources/session-1/font/bold")) << requests[0].url;
    // The caller waits on the main queue: both limits are set.
    EXPECT_GT(requests[0].stallTimeoutSeconds, 0);
    EXPECT_GT(requests[0].totalTimeoutSeconds, 0);
    // The body is stored under the key's raw value, and only the bold key is repointed to that
    // file.
    const auto file = documents.path() / "kavri_platform_font_url_bold";
    EXPECT_EQ(KavriFontAssets::fontURLs().at(AssetFontKey::kavri_platform_font_url_bold), file);
    EXPECT_EQ(platform::FileManager::read(file),
              (std::vector<uint8_t>{'f', 'o', 'n', 't', ' ', 'b', 'y', 't', 'e', 's'}));
    for (auto key : {AssetFontKey::kavri_platform_font_url_regular, AssetFontKey::kavri_platform_font_url_light}) {
        EXPECT_EQ(KavriFontAssets::fontURLs().at(key), defaults.at(key));
    }
    KavriFontAssets::reset();
    EXPECT_EQ(KavriFontAssets::fontURLs(), defaults);
}

TEST_F(KavriFontAssetsTest, SessionKeyIsOnePathSegment) {
    // The session key is percent-encoded as one segment: / becomes %2F, ? becomes %3F, # becomes
    // %23 and a space becomes %20. As a result, the key adds no path segment, query or fragment.
    KavriFontAssets::setFontAssets({"thin"}, "../../x?y#z w", restClient);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_TRUE(requests[0].url.ends_with("api/v1/resources/..%2F..%2Fx%3Fy%23z%20w/font/thin")) << requests[0].url;
}

TEST_F(KavriFontAssetsTest, OnlySuccessfulAnswersReplaceTheFile) {
    // A first good download creates the file and repoints the key. stored is the state that every
    // failure below must leave unchanged.
    KavriFontAssets::setFontAssets({"regular"}, "s", restClient);
    const auto file = documents.path() / "kavri_platform_font_url_regular";
    const auto stored = KavriFontAssets::fontURLs();
    ASSERT_EQ(stored.at(AssetFontKey::kavri_platform_font_url_regular), file);

    test::LogCapture log;
    // Every answer here is rejected: statuses outside 2xx (404, 500, 199, 302), a failed
    // transport, and a 200 with an empty body.
    const platform::HttpResponse failures[] = {
        {true, 404, "<html>not found</html>", ""},
        {true, 500, "error page", ""},
        {true, 199, "informational", ""},
        {true, 302, "moved", ""},
        {false, 0, "", "timeout"},
        {true, 200, "", ""},
    };
    for (const auto& failure : failures) {
        // The fixture's hook reads answer at call time, so this assignment drives the next
        // download.
        answer = failure;
        KavriFontAssets::setFontAssets({"regular"}, "s", restClient);
        EXPECT_EQ(KavriFontAssets::fontURLs(), stored) << failure.status;
        EXPECT_EQ(platform::FileManager::read(file),
                  (std::vector<uint8_t>{'f', 'o', 'n', 't', ' ', 'b', 'y', 't', 'e', 's'}))
            << failure.status;
    }
    // Each rejected answer writes exactly one log message.
    EXPECT_EQ(log.messages().size(), std::size(failures));
    EXPECT_TRUE(log.contains("KavriFontAssets | could not download font file"));

    // A later good download replaces the file in place, leaving no temporary file behind.
    answer = {true, 200, "new", ""};
    KavriFontAssets::setFontAssets({"regular"}, "s", restClient);
    EXPECT_EQ(platform::FileManager::read(file), (std::vector<uint8_t>{'n', 'e', 'w'}));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(documents.path()), {}), 1);
}

TEST_F(KavriFontAssetsTest, FailedStoreKeepsTheFile) {
    test::LogCapture log;
    const auto defaults = KavriFontAssets::fontURLs();
    // A non-empty directory at the target path makes storing the download fail. The key stays at
    // its default URL and a store error is logged.
    std::filesystem::create_directories(documents.path() / "kavri_platform_font_url_medium" / "x");
    KavriFontAssets::setFontAssets({"medium"}, "s", restClient);
    EXPECT_EQ(KavriFontAssets::fontURLs(), defaults);
    EXPECT_TRUE(log.contains("KavriFontAssets | could not store font file"));
}

// Every session downloads the server's faces into the documents folder anew and registers them:
// ten sessions in one process add each face to the font configuration once, and each session
// records the faces' names.
TEST_F(KavriFontAssetsTest, TenSessionsRegisterEachServerFaceOnce) {
    // The bodies are read from real font files in the registry's font directory, so the downloaded
    // files can be registered.
    const std::filesystem::path shipped = platform::FontRegistry::fontDirectory();
    // Server face name -> the PostScript name of the font served for it (its file's name too).
    const std::map<std::string, std::pair<std::string, FontFace>> served{
        {"bold", {"DejaVuSans-Bold", FontFace::Bold}},
        {"light", {"DejaVuSans-ExtraLight", FontFace::Light}},
        {"regular", {"DejaVuSans", FontFace::Regular}},
    };
    std::map<std::string, std::string> bodies;
    for (const auto& [name, font] : served) {
        // value() throws if a shipped file cannot be read, which fails the test early.
        const auto bytes = platform::FileManager::read(shipped / (font.first + ".ttf")).value();
        bodies[name].assign(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    // This replaces the fixture's hook. The body is chosen by the URL's last segment, the server
    // face name, and bodies.at throws for a name outside served.
    KavriFontAssets::setTransfer([&](const platform::HttpRequest& request) {
        return platform::HttpResponse{true, 200, bodies.at(request.url.substr(request.url.rfind('/') + 1)), ""};
    });
    // Base time for the modification times set below: session n's files get the base plus n
    // seconds.
    const auto firstSession = std::filesystem::file_time_type::clock::now();
    for (int session = 0; session < 10; ++session) {
        SCOPED_TRACE(session);
        // Each session starts from the defaults and reruns the whole download and configure path,
        // as a new session in the same process would.
        KavriFontAssets::reset();
        KavriFontAssets::setFontAssets({"bold", "light", "regular"}, "session-" + std::to_string(session), restClient);
        // Each session writes its files at a later time.
        for (const auto& entry : std::filesystem::directory_iterator(documents.path())) {
            std::filesystem::last_write_time(entry.path(), firstSession + std::chrono::seconds(session));
        }
        // configure registers the files just written and records their PostScript names, and
        // fontNames is checked for each served face.
        KavriStyle::configure();
        for (const auto& [name, font] : served) EXPECT_EQ(KavriFontAssets::fontNames().at(font.second), font.first);
    }
    // After ten sessions, each PostScript name is expected to have been added exactly once, even
    // though the same bytes were downloaded and configured ten times.
    for (const auto& [name, font] : served) EXPECT_EQ(test::addedFontsNamed(font.first), 1) << font.first;
}

}  // namespace
}  // namespace kavri

namespace kavri {
namespace {

class FontRegistrationTest : public ::testing::Test {
protected:
    // Reset runs on both sides because the names that configure records stay in static state
    // between tests.
    void SetUp() override { KavriFontAssets::reset(); }
    void TearDown() override { KavriFontAssets::reset(); }
};

TEST_F(FontRegistrationTest, ConfigureRegistersTheShippedFacesAndRecordsTheirNames) {
    // With no downloads, configure registers the default files. Their registered names differ from
    // the default asset names, and each face resolves to a non-system family at the requested
    // point size.
    KavriStyle::configure();
    for (auto face : FontFaces::allCases()) {
        const auto& name = KavriFontAssets::fontNames().at(face);
        EXPECT_NE(name, KavriFontAssets::defaultFontAssetNames().at(face));
        auto font = FontFaces::toFont(face, 13);
        EXPECT_EQ(font.pointSize, 13);
        EXPECT_NE(font.family, platform::FontRegistry::kSystemFamily) << name;
    }
    // The Bold face maps to the bold weight.
    EXPECT_EQ(FontFaces::toFont(FontFace::Bold, 10).weight, platform::FontWeight::bold);
    // Registering a file again answers with the same name.
    const auto& bold = KavriFontAssets::fontURLs().at(AssetFontKey::kavri_platform_font_url_bold);
    EXPECT_EQ(UIFontExtension::registerFont(bold), KavriFontAssets::fontNames().at(FontFace::Bold));
}

TEST_F(FontRegistrationTest, JunkAndMissingFilesGiveNoName) {
    test::TempDirectory dir;
    // A file whose bytes are not a font gives no name.
    const auto junk = dir.write("junk.otf", "<html>404 not found</html>");
    EXPECT_FALSE(UIFontExtension::registerFont(junk));

    std::stringstream captured;
    // stdout is redirected into captured only while the missing file is registered, and is
    // restored before the comparison.
    auto* old = std::cout.rdbuf(captured.rdbuf());
    EXPECT_FALSE(UIFontExtension::registerFont(dir.path() / "missing.otf"));
    std::cout.rdbuf(old);
    // The expected message names the file URL of the missing path and ends with a period and a
    // newline.
    EXPECT_EQ(captured.str(), "Could not create font data provider for " +
                                  platform::URL::fileURL(dir.path() / "missing.otf").absoluteString() + ".\n");
}

TEST_F(FontRegistrationTest, AFaceWithoutARegisteredFontUsesTheRegularSystemFont) {
    // If the name recorded for a face has no registered font, toFont falls back to the system font
    // at the same size.
    KavriFontAssets::setFontName("No-Such-Font", AssetFontKey::kavri_platform_font_url_bold);
    EXPECT_EQ(FontFaces::toFont(FontFace::Bold, 15), platform::Font::systemFont(15));
}

}  // namespace
}  // namespace kavri
