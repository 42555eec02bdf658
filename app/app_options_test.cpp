#include "app/app_options.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#if defined(_WIN32)
#include <share.h>
#endif

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "base/testing/files.h"
#include "base/testing/log_capture.h"

namespace firebase {
namespace {

using quillet::testing::LogCapture;
using quillet::testing::PathToUtf8;
using quillet::testing::ScopedTempDir;
using quillet::testing::ScopedWorkingDirectory;
using quillet::testing::TestDataPath;
using quillet::testing::WriteFileBytes;
using ::testing::AllOf;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;

constexpr char kParseErrorPrefix[] = "ERROR: Failed to parse Firebase config: ";
constexpr char kParseErrorSuffix[] =
    ". Check the config string passed to App::CreateFromJsonConfig()";
constexpr char kNoProjectInfo[] =
    "ERROR: 'project_info' not found in Firebase config.";
constexpr char kNoClient[] =
    "ERROR: 'client' data (oauth client ID, API key etc.) not found in "
    "Firebase config.";

std::string Describe(const AppOptions& o) {
  return "package_name=" + o.package_name + " api_key=" + o.api_key +
         " app_id=" + o.app_id + " database_url=" + o.database_url +
         " tracking_id=" + o.tracking_id +
         " messaging_sender_id=" + o.messaging_sender_id +
         " storage_bucket=" + o.storage_bucket + " project_id=" + o.project_id;
}

// The warning lines for empty checked fields, by label, in the order given.
std::vector<std::string> Warnings(const std::vector<std::string>& labels) {
  std::vector<std::string> lines;
  for (const std::string& label : labels) {
    lines.push_back("WARNING: " + label + " not set in the Firebase config.");
  }
  return lines;
}

std::vector<std::string> Concat(std::vector<std::string> a,
                                const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

struct Loaded {
  bool ok;
  AppOptions options;
  std::vector<std::string> log;
};

Loaded Load(const std::string& json, AppOptions options = AppOptions()) {
  LogCapture capture;
  AppOptions* result = AppOptions::LoadFromJsonConfig(json.c_str(), &options);
  std::vector<std::string> log = capture.Lines();
  EXPECT_TRUE(result == nullptr || result == &options);
  return {result != nullptr, options, log};
}

// Every option set, to see which ones a load leaves alone.
const AppOptions kPrefilled = {"old-package", "old-key",      "old-app",
                               "old-db",      "old-tracking", "old-sender",
                               "old-bucket",  "old-project"};

constexpr char kCompleteConfig[] = R"({
  "project_info": {"project_number": "111",
                   "firebase_url": "https://a.firebaseio.com",
                   "project_id": "project-a",
                   "storage_bucket": "a.appspot.com"},
  "client": [{"client_info": {"mobilesdk_app_id": "1:111:android:a",
                              "android_client_info":
                                  {"package_name": "com.example.a"}},
              "api_key": [{"current_key": "key-a"}]}]
})";
const AppOptions kCompleteOptions = {"com.example.a",
                                     "key-a",
                                     "1:111:android:a",
                                     "https://a.firebaseio.com",
                                     "",
                                     "111",
                                     "a.appspot.com",
                                     "project-a"};

TEST(AppOptionsJson, SmallestConfigurationSuppliesTheRequiredValues) {
  Loaded loaded = Load(R"({
    "project_info": {"project_id": "p"},
    "client": [{"client_info": {"mobilesdk_app_id": "app",
                                "android_client_info": {"package_name": "pkg"}},
                "api_key": [{"current_key": "key"}]}]})");
  EXPECT_TRUE(loaded.ok);
  EXPECT_EQ(Describe(loaded.options),
            Describe({"pkg", "key", "app", "", "", "", "", "p"}));
  EXPECT_EQ(loaded.log, Warnings({"Database URL", "Storage bucket"}));
}

TEST(AppOptionsJson, ReadsEachOptionFromItsPlace) {
  const struct {
    const char* name;
    const char* json;
    AppOptions start;
    AppOptions expected;
    std::vector<std::string> warnings;
  } cases[] = {
      {"first client with an Android package name, even an empty one",
       R"({"project_info": {},
           "client": [
             {"api_key": [{"current_key": "no-client-info"}]},
             {"client_info": {"mobilesdk_app_id": "no-android-client-info"}},
             {"client_info": {"mobilesdk_app_id": "no-package-name",
                              "android_client_info": {}}},
             {"client_info": {"mobilesdk_app_id": "chosen",
                              "android_client_info": {"package_name": ""}},
              "api_key": [{}, {"current_key": "second-key"},
                          {"current_key": "third-key"}]},
             {"client_info": {"mobilesdk_app_id": "later",
                              "android_client_info": {"package_name": "x"}},
              "api_key": [{"current_key": "later-key"}]}]})",
       AppOptions(),
       {"", "second-key", "chosen", "", "", "", "", ""},
       {"Database URL", "Storage bucket", "Project ID"}},
      {"tracking id through the whole chain",
       R"({"project_info": {},
           "client": [{"client_info": {"android_client_info":
                                           {"package_name": "pkg"}},
                       "services": {"analytics_service": {
                           "status": 2,
                           "analytics_property": {"tracking_id": "UA-1"}}}}]})",
       kPrefilled,
       {"pkg", "old-key", "old-app", "old-db", "UA-1", "old-sender",
        "old-bucket", "old-project"},
       {}},
      {"a broken tracking id chain, absent values and ads analytics change "
       "nothing",
       R"({"project_info": {},
           "client": [{"client_info": {"android_client_info":
                                           {"package_name": "pkg"}},
                       "api_key": [{}],
                       "services": {
                         "analytics_service": {"status": 1},
                         "ads_service": {"analytics_service": {
                             "analytics_property": {"tracking_id": "ads"}}}}}]})",
       kPrefilled,
       {"pkg", "old-key", "old-app", "old-db", "old-tracking", "old-sender",
        "old-bucket", "old-project"},
       {}},
      {"empty strings are values",
       R"({"project_info": {"project_number": "", "firebase_url": "",
                            "project_id": "", "storage_bucket": ""},
           "client": [{"client_info": {"mobilesdk_app_id": "",
                                       "android_client_info":
                                           {"package_name": ""}},
                       "api_key": [{"current_key": ""}],
                       "services": {"analytics_service": {
                           "analytics_property": {"tracking_id": ""}}}}]})",
       kPrefilled,
       AppOptions(),
       {"Database URL", "Storage bucket", "Project ID", "API key", "App ID"}},
      {"an escaped NUL is kept with the text around it",
       R"({"project_info": {"project_number": "\u0000111",
                            "firebase_url": "https://db\u0000x",
                            "project_id": "before\u0000after",
                            "storage_bucket": "\u0000"},
           "client": [{"client_info": {"mobilesdk_app_id": "\u0000app",
                                       "android_client_info":
                                           {"package_name": "p\u0000q"}},
                       "api_key": [{"current_key": "\u0000key"}],
                       "services": {"analytics_service": {
                           "analytics_property":
                               {"tracking_id": "\u0000UA"}}}}]})",
       kPrefilled,
       {std::string("p\0q", 3), std::string("\0key", 4),
        std::string("\0app", 4), std::string("https://db\0x", 12),
        std::string("\0UA", 3),
        std::string("\0"
                    "111",
                    4),
        std::string("\0", 1), std::string("before\0after", 12)},
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Loaded loaded = Load(c.json, c.start);
    EXPECT_TRUE(loaded.ok);
    EXPECT_EQ(Describe(loaded.options), Describe(c.expected));
    EXPECT_EQ(loaded.log, Warnings(c.warnings));
  }
}

TEST(AppOptionsJson, MissingProjectInfoFailsWithoutReadingTheClient) {
  Loaded loaded = Load(R"({
    "client": [{"client_info": {"mobilesdk_app_id": "app",
                                "android_client_info": {"package_name": "pkg"}},
                "api_key": [{"current_key": "key"}]}]})");
  EXPECT_FALSE(loaded.ok);
  EXPECT_EQ(Describe(loaded.options), Describe(AppOptions()));
  EXPECT_EQ(loaded.log, Concat({kNoProjectInfo},
                               Warnings({"Database URL", "Storage bucket",
                                         "Project ID", "API key", "App ID"})));
}

TEST(AppOptionsJson, MissingClientFailsAfterTheProjectValuesWereTaken) {
  const char* const clients[] = {
      "",
      R"(, "client": [])",
      R"(, "client": [{"client_info": {"mobilesdk_app_id": "app"},
                       "api_key": [{"current_key": "key"}]}])",
  };
  for (const char* client : clients) {
    SCOPED_TRACE(client);
    Loaded loaded = Load(std::string(R"({"project_info": {"project_number": "1",
                                          "firebase_url": "db",
                                          "project_id": "p",
                                          "storage_bucket": "b"})") +
                         client + "}");
    EXPECT_FALSE(loaded.ok);
    // The target keeps what was written before the failure was found.
    EXPECT_EQ(Describe(loaded.options),
              Describe({"", "", "", "db", "", "1", "b", "p"}));
    EXPECT_EQ(loaded.log, Concat({kNoClient}, Warnings({"API key", "App ID"})));
  }
}

TEST(AppOptionsJson, UnknownKeysAreSkippedAtAnyDepth) {
  const char kNoisy[] = R"({
    "$schema": "ignored",
    "name": "TDWL", "ARTIFACT_VERSION": "1", "client_info": [],
    "extra": {"deep": [1, -2.5e3, true, false, null, "s", {"x": [[], {}]}]},
    "project_info": {"project_number": "111", "project_name": {"a": [1]},
                     "firebase_url": "https://a.firebaseio.com",
                     "project_id": "project-a",
                     "storage_bucket": "a.appspot.com"},
    "client": [{"client_info": {"mobilesdk_app_id": "1:111:android:a",
                                "client_id": "android:x", "client_type": 1,
                                "android_client_info": {
                                    "package_name": "com.example.a",
                                    "certificate_hash": ["ab", "cd"]}},
                "oauth_client": [{"client_id": "o", "client_type": 3,
                                  "ios_info": {"bundle_id": "b"}},
                                 {"android_info": {"package_name": "p",
                                                   "sha": {"v": 1}}}],
                "api_key": [{"current_key": "key-a", "previous_key": "old"}],
                "services": {"cloud_messaging_service": {
                                 "status": 2, "apns_config": []},
                             "appinvite_service": {
                                 "status": 2,
                                 "other_platform_oauth_client": [
                                     {"client_id": "c", "client_type": 3}]},
                             "google_signin_service": {"status": 2}}}],
    "configuration_version": "1"
  })";
  Loaded noisy = Load(kNoisy);
  Loaded clean = Load(kCompleteConfig);
  EXPECT_TRUE(noisy.ok);
  EXPECT_EQ(Describe(noisy.options), Describe(kCompleteOptions));
  EXPECT_EQ(noisy.log, clean.log);
}

TEST(AppOptionsJson, MalformedInputIsALoggedFailureThatChangesNothing) {
  const struct {
    const char* name;
    std::string json;
  } cases[] = {
      {"empty text", ""},
      {"blanks only", "  \n "},
      {"truncated", R"({"project_info": {"project_id": "p)"},
      {"unclosed object", R"({"project_info": {"project_id": "p"})"},
      {"array at the top", "[]"},
      {"two objects", "{}{}"},
      {"text after the object", "{} trailing"},
      {"number for a string", R"({"project_info": {"project_id": 5}})"},
      {"object for a string", R"({"project_info": {"project_id": {}}})"},
      {"array for a table", R"({"project_info": []})"},
      {"object for an array", R"({"client": {}})"},
      {"string for an array", R"({"client": "x"})"},
      {"null inside an array", R"({"client": [null]})"},
      {"float for an int",
       R"({"client": [{"oauth_client": [{"client_type": 1.5}]}]})"},
      {"word for an int",
       R"({"client": [{"oauth_client": [{"client_type": "web"}]}]})"},
      {"int out of range",
       R"({"client": [{"oauth_client": [{"client_type": 4294967296}]}]})"},
      {"null for an int",
       R"({"client": [{"services": {"ads_service": {"status": null}}}]})"},
      {"key set twice", R"({"project_info": {}, "project_info": {}})"},
      {"bare word value", R"({"unknown": nan})"},
      {"invalid UTF-8", "{\"project_info\": {\"project_id\": \"\xff\"}}"},
      {"unpaired surrogate", R"({"project_info": {"project_id": "\ud800"}})"},
      {"unknown escape", R"({"project_info": {"project_id": "\q"}})"},
      {"raw line break in a string",
       "{\"project_info\": {\"project_id\": \"a\nb\"}}"},
      // A configuration is data: no schema statements before the object.
      {"schema statement", R"(root_type ProjectInfo; {"project_id": "p"})"},
      {"include directive", R"(include "google-services.json"; {})"},
      {"table declaration", "table Extra { a: int; } {}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Loaded loaded = Load(c.json, kPrefilled);
    EXPECT_FALSE(loaded.ok);
    EXPECT_EQ(Describe(loaded.options), Describe(kPrefilled));
    EXPECT_THAT(loaded.log, ElementsAre(AllOf(StartsWith(kParseErrorPrefix),
                                              EndsWith(kParseErrorSuffix))));
  }
}

TEST(AppOptionsJson, TheParsersLenientSyntaxIsAccepted) {
  // Comments, a byte-order mark, unquoted keys, trailing commas and numbers
  // in quotes or in hexadecimal are the JSON parser's; real files use none.
  Loaded loaded = Load(
      "\xEF\xBB\xBF// exported by hand\n"
      R"({project_info: {project_id: "p",},  /* no database */
          client: [{client_info: {android_client_info: {package_name: "pkg"}},
                    oauth_client: [{client_type: "3"}, {client_type: 0x10}],
                    api_key: [{current_key: "k"},],}],})");
  EXPECT_TRUE(loaded.ok);
  EXPECT_EQ(Describe(loaded.options),
            Describe({"pkg", "k", "", "", "", "", "", "p"}));
}

std::string Nested(const std::string& open, const std::string& close,
                   size_t depth) {
  std::string text;
  text.reserve((open.size() + close.size()) * depth + 1);
  for (size_t i = 0; i < depth; ++i) text += open;
  text += "1";
  for (size_t i = 0; i < depth; ++i) text += close;
  return text;
}

TEST(AppOptionsJson, DeepNestingIsALoggedFailureNotAStackOverflow) {
  // Within the parser's nesting limit unknown values are skipped.
  Loaded shallow = Load(R"({"unknown": )" + Nested("{\"a\": ", "}", 40) +
                        R"(, "project_info": {"project_id": "p"},
                           "client": [{"client_info": {"android_client_info":
                                          {"package_name": "pkg"}}}]})");
  EXPECT_TRUE(shallow.ok);
  EXPECT_EQ(shallow.options.project_id, "p");

  // Far deeper than any stack could follow by recursion: the parser stops
  // at its limit of 64 levels, so this returns rather than overflowing.
  const size_t kDepth = 1000000;
  const std::string cases[] = {
      R"({"unknown": )" + Nested("{\"a\": ", "}", kDepth) + "}",
      R"({"unknown": )" + Nested("[", "]", kDepth) + "}",
      R"({"client": [{"client_info": {"unknown": )" +
          Nested("[{\"a\": ", "}]", kDepth) + "}}]}",
      // Unterminated: the limit is reached before the end is looked for.
      R"({"unknown": )" + std::string(kDepth, '['),
  };
  for (const std::string& json : cases) {
    SCOPED_TRACE(json.substr(0, 40));
    Loaded deep = Load(json, kPrefilled);
    EXPECT_FALSE(deep.ok);
    EXPECT_EQ(Describe(deep.options), Describe(kPrefilled));
    EXPECT_THAT(deep.log, ElementsAre(AllOf(StartsWith(kParseErrorPrefix),
                                            HasSubstr("maximum parsing depth"),
                                            EndsWith(kParseErrorSuffix))));
  }
}

// A configuration of `tables` tables in all: five, plus empty api keys.
std::string ConfigWithTables(size_t tables) {
  std::string json = R"({"project_info": {"project_id": "p"},
      "client": [{"client_info": {"android_client_info":
                                      {"package_name": "pkg"}},
                  "api_key": [)";
  for (size_t i = 5; i < tables; ++i) json += i == 5 ? "{}" : ",{}";
  return json + "]}]}";
}

TEST(AppOptionsJson, MoreThanAMillionTablesFailTheIntegrityCheck) {
  // The verifier runs at its default limit of 1000000 tables.
  Loaded at_limit = Load(ConfigWithTables(1000000));
  EXPECT_TRUE(at_limit.ok);
  EXPECT_EQ(at_limit.log,
            Warnings({"Database URL", "Storage bucket", "API key", "App ID"}));

  Loaded over = Load(ConfigWithTables(1000001), kPrefilled);
  EXPECT_FALSE(over.ok);
  EXPECT_EQ(Describe(over.options), Describe(kPrefilled));
  EXPECT_THAT(over.log,
              ElementsAre("ERROR: Failed to parse Firebase config: integrity "
                          "check failed. Check the config string passed to "
                          "App::CreateFromJsonConfig()"));
}

Loaded LoadFile(const std::filesystem::path& path) {
  AppOptions options;
  LogCapture capture;
  const bool ok = LoadOptionsFromFile(PathToUtf8(path).c_str(), &options);
  return {ok, options, capture.Lines()};
}

TEST(LoadOptionsFromFile, EveryFixtureLoads) {
  const struct {
    const char* file;
    AppOptions expected;
    std::vector<std::string> warnings;
  } fixtures[] = {
      {"classic-single-client.json",
       {"cart.mint.mintcart", "AIzaSyFoZfwV8D1Qy_MDgQtUH932Xgc_q2bUzqJ",
        "1:120936362871:android:c6d321a6ea26c018",
        "https://mint-cart.firebaseio.com", "", "120936362871",
        "mint-cart.appspot.com", "mint-cart"},
       {}},
      {"domain-scoped-project-id.json",
       {"com.example.sketches.apps.daybook",
        "AIzaSyq28uaOz4QIeH9th04AgaZ8uevLXuI7A6E",
        "1:487468683864:android:076b7d899c835be7",
        "https://example-com-api-project-487468683864.firebaseio.com", "",
        "487468683864", "example.com:api-project-487468683864.appspot.com",
        "example.com:api-project-487468683864"},
       {}},
      {"legacy-analytics-tracking-id.json",
       {"com.brookworks.pebblenote.debug",
        "AIzaSynj6xpqnJQkISdz6Qn3I6r0WNxWwY-YZxT",
        "1:377670028631:android:feb6e774c55b9808", "", "UA-42072005-1",
        "377670028631", "", "pebblenote-debug"},
       {"Database URL", "Storage bucket"}},
      {"legacy-minified-no-app-id.json",
       {"org.tdw.lanterns.android", "", "", "", "", "710146457007", "",
        "api-project-710146457007"},
       {"Database URL", "Storage bucket", "API key", "App ID"}},
      {"many-certificates-ios-client.json",
       {"com.pine472.snackcart.dev", "AIzaSy2B4zCI8L7UgvTmt3y1fgqp53fod4aZUXh",
        "1:231455754916:android:96630f48742d658e4bb674",
        "https://corner-snack-cart-finder-dev.firebaseio.com", "",
        "231455754916", "corner-snack-cart-finder-dev.appspot.com",
        "corner-snack-cart-finder-dev"},
       {}},
      {"modern-minimal-no-database.json",
       {"com.example.velto_app", "AIzaSyqpd-T2T_jFJZO9Xy8Dpf6FBd8lR-E3Cjw",
        "1:246789118806:android:0fcd1a30893ad8fa13fa43", "", "", "246789118806",
        "velto47.firebasestorage.app", "velto47"},
       {"Database URL"}},
      {"nine-clients-two-api-keys.json",
       {"com.fleetwise.linkup.swift", "AIzaSyG5Bc0KYbPSMwBP5GlJoHiz1nLBNOmwnSM",
        "1:353155963090:android:4a85b1c7ef4a64ac",
        "https://roadsteward-604271.firebaseio.com", "", "353155963090",
        "roadsteward-604271.appspot.com", "roadsteward-604271"},
       {}},
      {"placeholder-empty-values.json",
       {"com.qvr.showtrail", "", "", "", "", "", "", ""},
       {"Database URL", "Storage bucket", "Project ID", "API key", "App ID"}},
      {"seven-clients-mixed-services.json",
       {"com.scorebug.scorebug", "AIzaSyvuiee04z1x1cIMK3D4-3XsA3jTzIMSJzS",
        "1:270739535678:android:d9ac4f835c6cb65d",
        "https://scorebug-4kq7z.firebaseio.com", "", "270739535678",
        "scorebug-4kq7z.appspot.com", "scorebug-4kq7z"},
       {}},
      {"two-clients-empty-current-key.json",
       {"xq.civ.labs.nearpass", "",
        "1:291547533266:android:686f6172ec5f9f35dd7b8e",
        "https://civiclab-relay.firebaseio.com", "", "291547533266",
        "civiclab-relay.appspot.com", "civiclab-relay"},
       {"API key"}},
      {"two-clients-four-space-indent.json",
       {"org.harborfestival.lanternguide.dev",
        "AIzaSyPXnN0PG7Apdfo1iYXfWrkD0QwSnOL3bQS",
        "1:269398277171:android:722750dbde19472f",
        "https://lantern-guide-events.firebaseio.com", "", "269398277171",
        "lantern-guide-events.appspot.com", "lantern-guide-events"},
       {}},
      {"two-clients-no-database-url.json",
       {"com.velvet.wayfa.rider.release",
        "AIzaSySapUtnaBzVZuRisPntLcPReLgpkRyEFHK",
        "1:237259937840:android:cef7d0b020683fd1935ea4", "", "", "237259937840",
        "wayfara-production.appspot.com", "wayfara-production"},
       {"Database URL"}},
  };
  size_t checked = 0;
  for (const auto& fixture : fixtures) {
    SCOPED_TRACE(fixture.file);
    Loaded loaded =
        LoadFile(TestDataPath(std::string("google-services/") + fixture.file));
    EXPECT_TRUE(loaded.ok);
    EXPECT_EQ(Describe(loaded.options), Describe(fixture.expected));
    EXPECT_EQ(loaded.log, Warnings(fixture.warnings));
    ++checked;
  }
  // Every file in the fixture folder has a row above.
  size_t present = 0;
  for (const auto& entry :
       std::filesystem::directory_iterator(TestDataPath("google-services"))) {
    if (entry.path().extension() == ".json") ++present;
  }
  EXPECT_EQ(present, checked);
}

// The complete configuration padded with blanks to exactly `size` bytes.
std::string PaddedConfig(size_t size) {
  std::string text = kCompleteConfig;
  text.resize(size, ' ');
  return text;
}

TEST(LoadOptionsFromFile, ReadsFilesOfAtMost512000Bytes) {
  ScopedTempDir temp;
  const std::filesystem::path limit = temp.path() / "limit.json";
  const std::filesystem::path over = temp.path() / "over.json";
  WriteFileBytes(limit, PaddedConfig(512000));
  WriteFileBytes(over, PaddedConfig(512001));
  ASSERT_EQ(std::filesystem::file_size(over), 512001u);

  Loaded at_limit = LoadFile(limit);
  EXPECT_TRUE(at_limit.ok);
  EXPECT_EQ(Describe(at_limit.options), Describe(kCompleteOptions));

  Loaded too_large = LoadFile(over);
  EXPECT_FALSE(too_large.ok);
  EXPECT_EQ(Describe(too_large.options), Describe(AppOptions()));
  EXPECT_THAT(too_large.log, IsEmpty());  // not read, so nothing to report
}

// A file saved with Windows line ends is read byte for byte: a text-mode
// read would shrink it below its size on disk and count it unreadable.
TEST(LoadOptionsFromFile, WindowsLineEndsLoadUpToTheLimitInBytes) {
  std::string crlf;
  for (char c : std::string(kCompleteConfig)) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  ASSERT_NE(crlf.find("\r\n"), std::string::npos);
  crlf.resize(512000, ' ');
  ScopedTempDir temp;
  const std::filesystem::path path = temp.path() / "crlf.json";
  WriteFileBytes(path, crlf);
  Loaded loaded = LoadFile(path);
  EXPECT_TRUE(loaded.ok);
  EXPECT_EQ(Describe(loaded.options), Describe(kCompleteOptions));
}

TEST(LoadOptionsFromFile, MissingFilesAreQuietAndEmptyFilesAreMalformed) {
  ScopedTempDir temp;
  Loaded missing = LoadFile(temp.path() / "absent.json");
  EXPECT_FALSE(missing.ok);
  EXPECT_THAT(missing.log, IsEmpty());

  Loaded folder = LoadFile(temp.path());
  EXPECT_FALSE(folder.ok);
  EXPECT_THAT(folder.log, IsEmpty());

  WriteFileBytes(temp.path() / "empty.json", "");
  Loaded empty = LoadFile(temp.path() / "empty.json");
  EXPECT_FALSE(empty.ok);
  EXPECT_THAT(empty.log, ElementsAre(StartsWith(kParseErrorPrefix)));

  // The text ends at the first NUL byte, like the file had ended there.
  WriteFileBytes(temp.path() / "ends-early.json",
                 std::string(kCompleteConfig) + std::string(1, '\0') + "{");
  Loaded cut = LoadFile(temp.path() / "ends-early.json");
  EXPECT_TRUE(cut.ok);
  EXPECT_THAT(cut.log, IsEmpty());
}

TEST(LoadOptionsFromFile, OpensNonAsciiPathsAndFilesOpenElsewhere) {
  ScopedTempDir temp;
  const std::filesystem::path folder =
      temp.path() / quillet::testing::PathFromUtf8(u8"配置-é");
  std::filesystem::create_directory(folder);
  const std::filesystem::path file = folder / "google-services.json";
  WriteFileBytes(file, kCompleteConfig);

  Loaded loaded = LoadFile(file);
  EXPECT_TRUE(loaded.ok);
  EXPECT_EQ(Describe(loaded.options), Describe(kCompleteOptions));

  // Another writer holds the file open; reading shares it.
#if defined(_WIN32)
  FILE* writer = _wfsopen(file.wstring().c_str(), L"ab", _SH_DENYNO);
#else
  FILE* writer = std::fopen(file.c_str(), "ab");
#endif
  ASSERT_NE(writer, nullptr);
  EXPECT_TRUE(LoadFile(file).ok);
  std::fclose(writer);
}

// Tests of the default files run in a working directory of their own.
class DefaultConfigTest : public ::testing::Test {
 protected:
  void Write(const char* name, const std::string& text) {
    WriteFileBytes(temp_.path() / name, text);
  }

  ScopedTempDir temp_;
  ScopedWorkingDirectory working_directory_{temp_.path()};
};

constexpr char kDesktop[] = "google-services-desktop.json";
constexpr char kAndroid[] = "google-services.json";
constexpr char kMalformed[] = R"({"project_info": )";

constexpr char kOtherConfig[] = R"({
  "project_info": {"project_number": "222",
                   "firebase_url": "https://b.firebaseio.com",
                   "project_id": "project-b",
                   "storage_bucket": "b.appspot.com"},
  "client": [{"client_info": {"mobilesdk_app_id": "1:222:android:b",
                              "android_client_info":
                                  {"package_name": "com.example.b"}},
              "api_key": [{"current_key": "key-b"}]}]
})";
const AppOptions kOtherOptions = {"com.example.b",
                                  "key-b",
                                  "1:222:android:b",
                                  "https://b.firebaseio.com",
                                  "",
                                  "222",
                                  "b.appspot.com",
                                  "project-b"};

TEST_F(DefaultConfigTest, TheFirstFileThatLoadsWins) {
  const struct {
    const char* name;
    const char* desktop;  // null: no such file
    const char* android;
    AppOptions expected;
    size_t parse_errors;  // files found malformed on the way
  } cases[] = {
      {"desktop file first; the second is not read", kCompleteConfig,
       kMalformed, kCompleteOptions, 0},
      {"a malformed first file falls through", kMalformed, kOtherConfig,
       kOtherOptions, 1},
      {"only the second file", nullptr, kOtherConfig, kOtherOptions, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(temp_.path() / kDesktop);
    if (c.desktop != nullptr) Write(kDesktop, c.desktop);
    Write(kAndroid, c.android);

    AppOptions options;
    LogCapture capture;
    AppOptions* result = AppOptions::LoadDefault(&options);
    std::vector<std::string> log = capture.Lines();
    EXPECT_EQ(result, &options);
    EXPECT_EQ(Describe(options), Describe(c.expected));
    EXPECT_EQ(log.size(), c.parse_errors);
    for (const std::string& line : log) {
      EXPECT_THAT(line, StartsWith(kParseErrorPrefix));
    }
  }
}

TEST_F(DefaultConfigTest, AFileThatFailsLeavesNothingBehind) {
  // The desktop file parses, then fails for want of a client: its project
  // values must not reach the options taken from the second file.
  Write(kDesktop, R"({"project_info": {"project_number": "999",
                                       "firebase_url": "rejected-db",
                                       "project_id": "rejected-project",
                                       "storage_bucket": "rejected-bucket"}})");
  Write(kAndroid, R"({
    "project_info": {"project_number": "222"},
    "client": [{"client_info": {"mobilesdk_app_id": "app-b",
                                "android_client_info": {"package_name": "b"}},
                "api_key": [{"current_key": "key-b"}]}]})");

  AppOptions options;
  options.tracking_id = "mine";  // not in either file: kept
  LogCapture capture;
  AppOptions* result = AppOptions::LoadDefault(&options);
  std::vector<std::string> log = capture.Lines();
  EXPECT_EQ(result, &options);
  EXPECT_EQ(Describe(options),
            Describe({"b", "key-b", "app-b", "", "mine", "222", "", ""}));
  EXPECT_EQ(log,
            Concat(Concat({kNoClient}, Warnings({"API key", "App ID"})),
                   Warnings({"Database URL", "Storage bucket", "Project ID"})));

  // So an app cannot get its project id from the rejected file either.
  AppOptions app;
  LogCapture populate_capture;
  EXPECT_FALSE(app.PopulateMissingFromDefaults());
  std::vector<std::string> populate_log = populate_capture.Lines();
  EXPECT_EQ(app.project_id, "");
  ASSERT_FALSE(populate_log.empty());
  EXPECT_EQ(populate_log.back(),
            "ERROR: App ID, API key, and Project ID must be specified in App "
            "options.");
}

TEST_F(DefaultConfigTest, NoFileGivesThreeErrorsInOrder) {
  AppOptions options;
  options.app_id = "app";
  options.project_id = "project";
  LogCapture capture;
  EXPECT_FALSE(options.PopulateMissingFromDefaults());
  EXPECT_THAT(
      capture.Lines(),
      ElementsAre("ERROR: Unable to load Firebase app options "
                  "([google-services-desktop.json, google-services.json] are "
                  "missing or malformed)",
                  "ERROR: Failed to load default options when attempting to "
                  "populate missing fields",
                  "ERROR: App ID, API key, and Project ID must be specified in "
                  "App options."));
  EXPECT_EQ(Describe(options),
            Describe({"", "", "app", "", "", "", "", "project"}));
}

TEST_F(DefaultConfigTest, CompleteOptionsReadNoFile) {
  Write(kDesktop, kMalformed);  // reading it would log a parse error
  AppOptions options = {"", "key", "app", "", "", "", "", "project"};
  LogCapture capture;
  EXPECT_TRUE(options.PopulateMissingFromDefaults());
  EXPECT_THAT(capture.Lines(), IsEmpty());
  EXPECT_EQ(Describe(options),
            Describe({"", "key", "app", "", "", "", "", "project"}));
}

// A required value that starts with an escaped NUL reads as empty wherever
// it is used: the file does not supply it, and the options stay incomplete.
TEST_F(DefaultConfigTest, ARequiredValueStartingWithANulSuppliesNothing) {
  Write(kDesktop, R"({
    "project_info": {"project_id": "\u0000project",
                     "firebase_url": "https://db\u0000x"},
    "client": [{"client_info": {"mobilesdk_app_id": "app",
                                "android_client_info": {"package_name": "p"}},
                "api_key": [{"current_key": "key"}]}]})");
  AppOptions options;
  options.api_key = std::string("\0caller", 7);
  LogCapture capture;
  EXPECT_FALSE(options.PopulateMissingFromDefaults());
  EXPECT_THAT(capture.Lines(),
              ElementsAre("WARNING: Storage bucket not set in the Firebase "
                          "config.",
                          "ERROR: App ID, API key, and Project ID must be "
                          "specified in App options."));
  EXPECT_EQ(options.api_key, "key");
  EXPECT_EQ(options.project_id, std::string("\0project", 8));
  EXPECT_EQ(MissingRequiredOptions(options), "project ID");
}

TEST_F(DefaultConfigTest, OnlyMissingRequiredValuesAreTaken) {
  Write(kAndroid, kOtherConfig);
  AppOptions options;
  options.package_name = "caller.package";
  options.api_key = "caller-key";
  options.database_url = "caller-db";
  LogCapture capture;
  EXPECT_TRUE(options.PopulateMissingFromDefaults());
  EXPECT_THAT(capture.Lines(), IsEmpty());
  EXPECT_EQ(Describe(options),
            Describe({"caller.package", "caller-key", "1:222:android:b",
                      "caller-db", "", "", "", "project-b"}));
}

}  // namespace
}  // namespace firebase
