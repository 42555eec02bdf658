#include "app/google_services.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/testing/files.h"
#include "flatbuffers/idl.h"

namespace firebase {
namespace fbs {
namespace {

using quillet::testing::TestDataPath;

// The build embeds the file itself: nothing lost, added or re-encoded.
TEST(GoogleServicesSchema, EmbeddedTextIsTheSchemaFile) {
  std::ifstream file(TestDataPath("google_services.fbs"), std::ios::binary);
  ASSERT_TRUE(file.is_open());
  const std::string text((std::istreambuf_iterator<char>(file)),
                         std::istreambuf_iterator<char>());
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(std::string(kGoogleServicesSchema), text);
}

std::string TypeText(const flatbuffers::Type& type) {
  switch (type.base_type) {
    case flatbuffers::BASE_TYPE_STRING:
      return "string";
    case flatbuffers::BASE_TYPE_INT:
      return "int";
    case flatbuffers::BASE_TYPE_STRUCT:
      return type.struct_def->name;
    case flatbuffers::BASE_TYPE_VECTOR:
      return "[" + TypeText(type.VectorType()) + "]";
    default:
      return "?";
  }
}

// The format as the app core reads it: every table and field, in order,
// with the vtable offset that the generated readers use, so that the text
// the parser reads and the readers flatc made describe the same buffers.
TEST(GoogleServicesSchema, DeclaresTheTablesTheReadersRead) {
  struct Field {
    const char* table;
    const char* name;
    const char* type;
    flatbuffers::voffset_t reader_offset;
  };
  const Field fields[] = {
      {"ProjectInfo", "project_number", "string",
       ProjectInfo::VT_PROJECT_NUMBER},
      {"ProjectInfo", "firebase_url", "string", ProjectInfo::VT_FIREBASE_URL},
      {"ProjectInfo", "project_id", "string", ProjectInfo::VT_PROJECT_ID},
      {"ProjectInfo", "storage_bucket", "string",
       ProjectInfo::VT_STORAGE_BUCKET},
      {"AndroidClientInfo", "package_name", "string",
       AndroidClientInfo::VT_PACKAGE_NAME},
      {"ClientInfo", "mobilesdk_app_id", "string",
       ClientInfo::VT_MOBILESDK_APP_ID},
      {"ClientInfo", "android_client_info", "AndroidClientInfo",
       ClientInfo::VT_ANDROID_CLIENT_INFO},
      {"AndroidInfo", "package_name", "string", AndroidInfo::VT_PACKAGE_NAME},
      {"AndroidInfo", "certificate_hash", "string",
       AndroidInfo::VT_CERTIFICATE_HASH},
      {"OAuthClient", "client_id", "string", OAuthClient::VT_CLIENT_ID},
      {"OAuthClient", "client_type", "int", OAuthClient::VT_CLIENT_TYPE},
      {"OAuthClient", "android_info", "AndroidInfo",
       OAuthClient::VT_ANDROID_INFO},
      {"ApiKey", "current_key", "string", ApiKey::VT_CURRENT_KEY},
      {"AnalyticsProperty", "tracking_id", "string",
       AnalyticsProperty::VT_TRACKING_ID},
      {"AnalyticsService", "status", "int", AnalyticsService::VT_STATUS},
      {"AnalyticsService", "analytics_property", "AnalyticsProperty",
       AnalyticsService::VT_ANALYTICS_PROPERTY},
      {"AppInviteService", "status", "int", AppInviteService::VT_STATUS},
      {"AdsService", "status", "int", AdsService::VT_STATUS},
      {"AdsService", "test_banner_ad_unit_id", "string",
       AdsService::VT_TEST_BANNER_AD_UNIT_ID},
      {"AdsService", "test_interstitial_ad_unit_id", "string",
       AdsService::VT_TEST_INTERSTITIAL_AD_UNIT_ID},
      {"AdsService", "analytics_service", "AnalyticsService",
       AdsService::VT_ANALYTICS_SERVICE},
      {"Services", "analytics_service", "AnalyticsService",
       Services::VT_ANALYTICS_SERVICE},
      {"Services", "appinvite_service", "AppInviteService",
       Services::VT_APPINVITE_SERVICE},
      {"Services", "ads_service", "AdsService", Services::VT_ADS_SERVICE},
      {"Client", "client_info", "ClientInfo", Client::VT_CLIENT_INFO},
      {"Client", "oauth_client", "[OAuthClient]", Client::VT_OAUTH_CLIENT},
      {"Client", "api_key", "[ApiKey]", Client::VT_API_KEY},
      {"Client", "services", "Services", Client::VT_SERVICES},
      {"GoogleServices", "project_info", "ProjectInfo",
       GoogleServices::VT_PROJECT_INFO},
      {"GoogleServices", "client", "[Client]", GoogleServices::VT_CLIENT},
      {"GoogleServices", "configuration_version", "string",
       GoogleServices::VT_CONFIGURATION_VERSION},
  };

  flatbuffers::Parser parser;
  ASSERT_TRUE(parser.Parse(kGoogleServicesSchema)) << parser.error_;
  ASSERT_NE(parser.root_struct_def_, nullptr);
  EXPECT_EQ(parser.root_struct_def_->name, "GoogleServices");

  // Walk the schema's tables in declaration order against the rows.
  std::vector<std::string> schema_fields;
  for (const flatbuffers::StructDef* table : parser.structs_.vec) {
    EXPECT_EQ(table->defined_namespace->GetFullyQualifiedName(table->name),
              "firebase.fbs." + table->name);
    EXPECT_FALSE(table->fixed) << table->name << " must be a table";
    for (const flatbuffers::FieldDef* field : table->fields.vec) {
      schema_fields.push_back(table->name + "." + field->name + ": " +
                              TypeText(field->value.type) + " @" +
                              std::to_string(field->value.offset));
    }
  }
  std::vector<std::string> reader_fields;
  for (const Field& field : fields) {
    reader_fields.push_back(std::string(field.table) + "." + field.name + ": " +
                            field.type + " @" +
                            std::to_string(field.reader_offset));
  }
  // Declaration order of the tables differs from the rows only where the
  // schema must declare a table before use; compare as sorted lists.
  std::sort(schema_fields.begin(), schema_fields.end());
  std::sort(reader_fields.begin(), reader_fields.end());
  EXPECT_EQ(schema_fields, reader_fields);
}

// Builds the buffer of a configuration as the app core does.
std::vector<uint8_t> BuildBuffer(const char* json) {
  flatbuffers::IDLOptions options;
  options.skip_unexpected_fields_in_json = true;
  flatbuffers::Parser parser(options);
  EXPECT_TRUE(parser.Parse(kGoogleServicesSchema));
  EXPECT_TRUE(parser.ParseJson(json)) << parser.error_;
  const uint8_t* data = parser.builder_.GetBufferPointer();
  return std::vector<uint8_t>(data, data + parser.builder_.GetSize());
}

constexpr char kDeepConfig[] =
    R"({"project_info": {"project_id": "p"},
        "client": [{"client_info": {"android_client_info":
                                      {"package_name": "pkg"}},
                    "oauth_client": [{"client_id": "o", "client_type": 1}],
                    "api_key": [{"current_key": "k"}],
                    "services": {"analytics_service": {"analytics_property":
                                   {"tracking_id": "UA-TRACKING"}}}}],
        "configuration_version": "1"})";

TEST(GoogleServicesVerifier, AcceptsWhatTheParserBuildsAndReadsItBack) {
  std::vector<uint8_t> buffer = BuildBuffer(kDeepConfig);
  ASSERT_TRUE(VerifyGoogleServicesBuffer(buffer.data(), buffer.size()));
  const GoogleServices* root = GetGoogleServices(buffer.data());
  ASSERT_NE(root->client(), nullptr);
  const Client* client = root->client()->Get(0);
  EXPECT_STREQ(root->project_info()->project_id()->c_str(), "p");
  EXPECT_STREQ(
      client->client_info()->android_client_info()->package_name()->c_str(),
      "pkg");
  EXPECT_EQ(client->oauth_client()->Get(0)->client_type(), 1);
  EXPECT_STREQ(client->services()
                   ->analytics_service()
                   ->analytics_property()
                   ->tracking_id()
                   ->c_str(),
               "UA-TRACKING");
}

// Real configuration files build buffers that the generated verifier
// accepts and the readers walk down to every client's package name.
TEST(GoogleServicesVerifier, AcceptsEveryFixture) {
  size_t checked = 0;
  for (const auto& entry :
       std::filesystem::directory_iterator(TestDataPath("google-services"))) {
    if (entry.path().extension() != ".json") continue;
    SCOPED_TRACE(entry.path().filename().string());
    std::ifstream file(entry.path(), std::ios::binary);
    const std::string json((std::istreambuf_iterator<char>(file)),
                           std::istreambuf_iterator<char>());
    std::vector<uint8_t> buffer = BuildBuffer(json.c_str());
    ASSERT_TRUE(VerifyGoogleServicesBuffer(buffer.data(), buffer.size()));
    const GoogleServices* root = GetGoogleServices(buffer.data());
    EXPECT_NE(root->project_info(), nullptr);
    ASSERT_NE(root->client(), nullptr);
    EXPECT_GT(root->client()->size(), 0u);
    for (const Client* client : *root->client()) {
      ASSERT_NE(client->client_info(), nullptr);
      ASSERT_NE(client->client_info()->android_client_info(), nullptr);
      EXPECT_NE(client->client_info()->android_client_info()->package_name(),
                nullptr);
    }
    ++checked;
  }
  EXPECT_GT(checked, 0u);
}

TEST(GoogleServicesVerifier, RejectsDamageAtTheDeepestString) {
  std::vector<uint8_t> buffer = BuildBuffer(kDeepConfig);
  // The length word in front of the tracking id, six tables below the root.
  const char kText[] = "UA-TRACKING";
  auto at = std::search(buffer.begin(), buffer.end(), kText,
                        kText + std::strlen(kText));
  ASSERT_NE(at, buffer.end());
  const size_t length_at = static_cast<size_t>(at - buffer.begin()) - 4;
  const uint32_t huge = 0x7fffffff;
  std::memcpy(&buffer[length_at], &huge, sizeof(huge));
  EXPECT_FALSE(VerifyGoogleServicesBuffer(buffer.data(), buffer.size()));
}

TEST(GoogleServicesVerifier, RejectsTruncatedAndDamagedBuffers) {
  const std::vector<uint8_t> buffer = BuildBuffer(kDeepConfig);
  // The last bytes of a buffer may be alignment padding behind the first
  // string built; cutting four bytes always reaches into that string.
  ASSERT_GT(buffer.size(), 3u);
  for (size_t size = 0; size < buffer.size() - 3; ++size) {
    // A copy of exactly `size` bytes, so that a read past it is caught by
    // the memory checker of a native build rather than landing in the rest.
    std::vector<uint8_t> prefix(buffer.begin(), buffer.begin() + size);
    EXPECT_FALSE(VerifyGoogleServicesBuffer(prefix.data(), prefix.size()))
        << "size " << size;
  }
  // Any single damaged byte either still verifies (it held data) or is
  // rejected; the readers may touch only what verified.
  for (size_t i = 0; i < buffer.size(); ++i) {
    for (uint8_t value : {uint8_t{0x00}, uint8_t{0x7f}, uint8_t{0xff}}) {
      std::vector<uint8_t> damaged = buffer;
      damaged[i] = value;
      if (!VerifyGoogleServicesBuffer(damaged.data(), damaged.size())) continue;
      const GoogleServices* root = GetGoogleServices(damaged.data());
      if (root->client() != nullptr) {
        for (const Client* client : *root->client()) {
          if (client->api_key() == nullptr) continue;
          for (const ApiKey* key : *client->api_key()) {
            if (key->current_key() != nullptr) (void)key->current_key()->str();
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace fbs
}  // namespace firebase
