/*
 * Exercises four foundation helpers. URL is tested for parsing, for its scheme, host, port, user
 * and file-path accessors, and for percent-encoding. Bundle is tested for looking up resources,
 * data assets, the info dictionary and localized strings under a root folder. FileManager is
 * tested for whole-file writes and the document directory setting, and Locale for building
 * identifiers. The Bundle and FileManager cases write real files through test::TempDirectory. The
 * framework-bundle case depends on the resources shipped with the build, not on files it creates.
 */
#include <gtest/gtest.h>

#include "TempDirectory.hpp"
#include "platform/foundation/Bundle.hpp"
#include "platform/foundation/FileManager.hpp"
#include "platform/foundation/Locale.hpp"
#include "platform/foundation/URL.hpp"

namespace kavri::platform {
namespace {

TEST(URL, AcceptsUrlTextsAndRejectsJson) {
    for (const char* text : {"loading", "https://a.test/x.json?v=1#f", "file:///tmp/a%20b.json", "a/b", "%41"}) {
        EXPECT_TRUE(URL::fromString(text)) << text;
    }
    // These are refused: empty text, JSON, an unescaped space, quote or tab, an escape with one
    // digit or non-hex digits, and raw bytes above 0x7F. A JSON body therefore cannot pass as a
    // URL.
    for (const char* text : {"", "{\"v\":1}", "has space", "quote\"", "tab\t", "%4", "%zz", "\xc3\xa4"}) {
        EXPECT_FALSE(URL::fromString(text)) << text;
    }
    // The scheme comes back lowercased. A colon that follows a slash does not end a scheme, so
    // 'a/b:c' has no scheme.
    EXPECT_EQ(URL::fromString("HTTPS://a.test")->scheme(), "https");
    EXPECT_EQ(URL::fromString("loading")->scheme(), "");
    EXPECT_EQ(URL::fromString("a/b:c")->scheme(), "");
}

TEST(URL, FileUrlsRoundTripThroughTheirPath) {
    // The path holds a space, a non-ASCII letter and the '#' and '?' delimiters, and fileURL must
    // escape all of them. Only then does the text parse and map back to the same path.
    const std::filesystem::path path = "/tmp/dir with space/ä#?.json";
    auto url = URL::fileURL(path);
    EXPECT_TRUE(URL::fromString(url.absoluteString()));
    EXPECT_TRUE(url.isFileURL());
    EXPECT_EQ(url.filePath(), path);
    // A 'localhost' authority counts as the local machine. Any other host, or a scheme other than
    // file, gives no path.
    EXPECT_EQ(URL::fromString("file://localhost/a/b")->filePath(), std::filesystem::path("/a/b"));
    EXPECT_FALSE(URL::fromString("file://otherhost/a/b")->filePath());
    EXPECT_FALSE(URL::fromString("https://a.test/b")->filePath());
}

TEST(URL, PercentEncodedSegmentStaysOneSegment) {
    EXPECT_EQ(URL::percentEncodePathSegment("abc-._~09"), "abc-._~09");
    EXPECT_EQ(URL::percentEncodePathSegment("a/b?c#d e%"), "a%2Fb%3Fc%23d%20e%25");
    // Slashes are escaped so that one segment can never climb directories. A lone '.' or '..' is
    // fully escaped because it would otherwise act as a dot segment, while '...' has no such
    // meaning and stays as it is.
    EXPECT_EQ(URL::percentEncodePathSegment("../x"), "..%2Fx");
    EXPECT_EQ(URL::percentEncodePathSegment("."), "%2E");
    EXPECT_EQ(URL::percentEncodePathSegment(".."), "%2E%2E");
    EXPECT_EQ(URL::percentEncodePathSegment("..."), "...");
    // Non-ASCII bytes and the slash survive an encode and decode round trip unchanged.
    EXPECT_EQ(URL::percentDecode(URL::percentEncodePathSegment("k\xc3\xa4/y")), "k\xc3\xa4/y");
}

TEST(URL, AuthorityGivesHostPortAndUser) {
    struct Case {
        const char* text;
        std::optional<std::string> host;
        std::optional<uint16_t> port;
        std::optional<std::string> user;
    };
    const Case cases[] = {
        {"https://api.main.test/", "api.main.test", {}, {}},
        {"wss://ai.dev.main.test/ws/v1", "ai.dev.main.test", {}, {}},
        {"https://a.test", "a.test", {}, {}},
        {"https://a.test?x=1", "a.test", {}, {}},
        {"https://a.test#top", "a.test", {}, {}},
        {"wss://a.test:8443/ws/v1", "a.test", 8443, {}},
        {"wss://a.test:0/", "a.test", 0, {}},
        {"https://key@a.test:1/p", "a.test", 1, "key"},
        {"https://[::1]:8080/", "[::1]", 8080, {}},
        {"https://[::1]/", "[::1]", {}, {}},
        {"file:///tmp/a", "", {}, {}},
        {"wss://a.test:/", {}, {}, {}},
        {"wss://a.test:http/", {}, {}, {}},
        {"wss://a.test:65536/", {}, {}, {}},
        {"loading", {}, {}, {}},
        {"mailto:a@b.test", {}, {}, {}},
    };
    for (const auto& c : cases) {
        const auto url = URL::fromString(c.text);
        ASSERT_TRUE(url) << c.text;
        EXPECT_EQ(url->host(), c.host) << c.text;
        EXPECT_EQ(url->port(), c.port) << c.text;
        EXPECT_EQ(url->user(), c.user) << c.text;
    }
}

TEST(Bundle, FindsPlainNamesOnlyInsideTheBundle) {
    test::TempDirectory dir;
    const auto root = dir.path() / "bundle";
    // Resources sit both at the root and in subfolders, and secret.json lies outside the root so
    // that an escape through '..' can be tested.
    dir.write("bundle/Info.json", R"({"CFBundleShortVersionString":"1.2.3","isTestUIButtonEnabled":"TRUE"})");
    dir.write("bundle/Localizable.json", R"({"a.b":"text","n":5})");
    dir.write("bundle/animations/loading.json", "{}");
    dir.write("bundle/top.json", "{}");
    dir.write("bundle/assets/clip.gif", "GIF89a");
    dir.write("secret.json", "{}");
    Bundle bundle(root);

    // A plain name is found in a subfolder as well as at the root, so the search reaches below the
    // top level.
    EXPECT_EQ(bundle.pathForResource("loading", "json"), root / "animations/loading.json");
    EXPECT_EQ(bundle.pathForResource("top", "json"), root / "top.json");
    EXPECT_FALSE(bundle.pathForResource("loading", "png"));
    // Names that contain a separator, empty names and dot names are refused even where a matching
    // file exists.
    for (const char* name : {"../secret", "animations/loading", "", ".", ".."}) {
        EXPECT_FALSE(bundle.pathForResource(name, "json")) << name;
    }
    EXPECT_EQ(bundle.dataAsset("clip"), (std::vector<uint8_t>{'G', 'I', 'F', '8', '9', 'a'}));
    EXPECT_FALSE(bundle.dataAsset("../assets/clip"));
    EXPECT_EQ(bundle.infoDictionary()["CFBundleShortVersionString"], "1.2.3");
    EXPECT_EQ(bundle.localizedString("a.b"), "text");
    // A value that is not a string and a missing key both fall back to the key itself, unless a
    // default is given.
    EXPECT_EQ(bundle.localizedString("n"), "n");
    EXPECT_EQ(bundle.localizedString("missing"), "missing");
    EXPECT_EQ(bundle.localizedString("missing", "default"), "default");

    // A root that does not exist yields an empty dictionary and no resources rather than an error.
    Bundle empty(dir.path() / "nothing");
    EXPECT_TRUE(empty.infoDictionary().empty());
    EXPECT_FALSE(empty.pathForResource("loading", "json"));
}

TEST(Bundle, FrameworkBundleCarriesVersionAndAnimations) {
    // Relies on the resources shipped with the framework: the version and flag strings, the
    // loading animation, a data asset, an image and five font faces.
    const auto& bundle = Bundle::framework();
    EXPECT_TRUE(bundle.infoDictionary().value("CFBundleShortVersionString", nlohmann::json()).is_string());
    EXPECT_TRUE(bundle.infoDictionary().value("isTestUIButtonEnabled", nlohmann::json()).is_string());
    EXPECT_TRUE(bundle.pathForResource("loading", "json"));
    EXPECT_TRUE(bundle.dataAsset("kavri_ic_head_small"));
    EXPECT_TRUE(bundle.imagePath("KAVRI_Confirmation3"));
    for (const char* face : {"Regular", "Thin", "Medium", "Bold", "Light"}) {
        EXPECT_TRUE(bundle.pathForResource(std::string("Wotfard-") + face, "otf")) << face;
    }
}

TEST(FileManager, WritesReplaceFilesAndFailuresReportFalse) {
    test::TempDirectory dir;
    // Both write modes must replace an existing, longer file entirely, so after 'first' and then
    // '2' only one byte remains. Writing into a folder that does not exist fails instead of
    // creating the folder.
    for (bool atomically : {true, false}) {
        const auto file = dir.path() / (atomically ? "a" : "b");
        EXPECT_TRUE(FileManager::write(file, "first", atomically));
        EXPECT_TRUE(FileManager::write(file, "2", atomically));
        EXPECT_EQ(FileManager::read(file), (std::vector<uint8_t>{'2'}));
        EXPECT_FALSE(FileManager::write(dir.path() / "missing/dir/file", "x", atomically));
    }
    std::filesystem::create_directories(dir.path() / "c" / "inner");
    // Writing over a non-empty folder must fail. Afterwards the directory may hold only the
    // entries a, b and c.
    EXPECT_FALSE(FileManager::write(dir.path() / "c", "x", true));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 3);  // no temporary left

    FileManager manager;
    manager.setDocumentDirectory(dir.path() / "docs");
    EXPECT_EQ(manager.documentDirectories(), std::vector<std::filesystem::path>{dir.path() / "docs"});
    // An empty path clears the list of document directories.
    manager.setDocumentDirectory(std::filesystem::path());
    EXPECT_TRUE(manager.documentDirectories().empty());
}

TEST(Locale, IdentifiersFromComponents) {
    // The size of the region list is pinned exactly, so adding or dropping a code makes this fail.
    EXPECT_EQ(Locale::isoRegionCodes().size(), 249u);
    // A missing part leaves its place empty, so a country alone still gets its leading underscore.
    EXPECT_EQ(Locale::identifierFromComponents({{Locale::countryCode, "DE"}}), "_DE");
    EXPECT_EQ(Locale::identifierFromComponents({{Locale::languageCode, "de"}, {Locale::countryCode, "AT"}}), "de_AT");
    EXPECT_EQ(Locale::identifierFromComponents({{Locale::languageCode, "sr"}, {Locale::scriptCode, "Latn"}}),
              "sr_Latn");
}

}  // namespace
}  // namespace kavri::platform
