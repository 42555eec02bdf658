/*
 * Holds the schema text from which a parser builds a configuration buffer, and the bounds checks
 * that such a buffer must pass before its fields are read in place. VerifyGoogleServicesBuffer
 * starts at the root, and each table's Verify calls the Verify of the tables it refers to, so one
 * call walks the tree down to its strings. One verifier is handed through the whole walk and
 * carries the nesting depth and table count. The first failed check ends the walk with false.
 */
#include "app/google_services.h"

namespace firebase {
namespace fbs {

// Comment lines carry no meaning. Field order is the vtable layout that the
// views in the header read: keep both in step.
const char kGoogleServicesSchema[] = R"schema(
// Configuration of a Firebase project, as issued for Android apps.
namespace firebase.fbs;

table ProjectInfo {
  project_number: string;
  firebase_url: string;
  project_id: string;
  storage_bucket: string;
}

table AndroidClientInfo {
  package_name: string;
}

table ClientInfo {
  mobilesdk_app_id: string;
  android_client_info: AndroidClientInfo;
}

table AndroidInfo {
  package_name: string;
  certificate_hash: string;
}

table OAuthClient {
  client_id: string;
  client_type: int;
  android_info: AndroidInfo;
}

table ApiKey {
  current_key: string;
}

table AnalyticsProperty {
  tracking_id: string;
}

table AnalyticsService {
  status: int;
  analytics_property: AnalyticsProperty;
}

table AppInviteService {
  status: int;
}

table AdsService {
  status: int;
  test_banner_ad_unit_id: string;
  test_interstitial_ad_unit_id: string;
  analytics_service: AnalyticsService;
}

table Services {
  analytics_service: AnalyticsService;
  appinvite_service: AppInviteService;
  ads_service: AdsService;
}

table Client {
  client_info: ClientInfo;
  oauth_client: [OAuthClient];
  api_key: [ApiKey];
  services: Services;
}

table GoogleServices {
  project_info: ProjectInfo;
  client: [Client];
  configuration_version: string;
}

root_type GoogleServices;
)schema";

// Each Verify checks the table's vtable, then every field in declaration
// order, then leaves the table (depth and table count are tracked by the
// verifier), in the shape of flatc's generated code.

bool ProjectInfo::Verify(flatbuffers::Verifier& verifier) const {
  // The order inside each pair matters: VerifyOffset proves that the stored offset can be
  // followed, and only then does the accessor follow it. An absent field passes both steps, since
  // its accessor gives null and VerifyString accepts null. A verified table can therefore still
  // return null for any of these strings.
  return VerifyTableStart(verifier) &&
         VerifyOffset(verifier, VT_PROJECT_NUMBER) &&
         verifier.VerifyString(project_number()) &&
         VerifyOffset(verifier, VT_FIREBASE_URL) &&
         verifier.VerifyString(firebase_url()) &&
         VerifyOffset(verifier, VT_PROJECT_ID) &&
         verifier.VerifyString(project_id()) &&
         VerifyOffset(verifier, VT_STORAGE_BUCKET) &&
         verifier.VerifyString(storage_bucket()) && verifier.EndTable();
}

bool AndroidClientInfo::Verify(flatbuffers::Verifier& verifier) const {
  return VerifyTableStart(verifier) &&
         VerifyOffset(verifier, VT_PACKAGE_NAME) &&
         verifier.VerifyString(package_name()) && verifier.EndTable();
}

// Descends into android_client_info, whose own Verify raises the depth by one and lowers it again
// through EndTable.
bool ClientInfo::Verify(flatbuffers::Verifier& verifier) const {
  return VerifyTableStart(verifier) &&
         VerifyOffset(verifier, VT_MOBILESDK_APP_ID) &&
         verifier.VerifyString(mobilesdk_app_id()) &&
         VerifyOffset(verifier, VT_ANDROID_CLIENT_INFO) &&
         verifier.VerifyTable(android_client_info()) && verifier.EndTable();
}

bool AndroidInfo::Verify(flatbuffers::Verifier& verifier) const {
  return VerifyTableStart(verifier) &&
         VerifyOffset(verifier, VT_PACKAGE_NAME) &&
         verifier.VerifyString(package_name()) &&
         VerifyOffset(verifier, VT_CERTIFICATE_HASH) &&
         verifier.VerifyString(certificate_hash()) && verifier.EndTable();
}

// client_type is stored inline in the table, so VerifyField checks its place and alignment and
// there is no offset to follow. Its value is not checked, and an absent client_type reads as 0,
// just like a stored 0.
bool OAuthClient::Verify(flatbuffers::Verifier& verifier) const {
  return VerifyTableStart(verifier) && VerifyOffset(verifier, VT_CLIENT_ID) &&
         verifier.VerifyString(client_id()) &&
         VerifyField<int32_t>(verifier, VT_CLIENT_TYPE, sizeof(int32_t)) &&
         VerifyOffset(verifier, VT_ANDROID_INFO) &&
         verifier.VerifyTable(android_info()) && verifier.EndTable();
}

bool ApiKey::Verify(flatbuffers::Verifier& verifier) const {
  return VerifyTableStart(verifier) && VerifyOffset(verifier, VT_CURRENT_KEY) &&
         verifier.VerifyString(current_key()) && verifier.EndTable();
}

bool AnalyticsProperty::Verify(flatbuffers::Verifier& verifier) const {
  return VerifyTableStart(verifier) && VerifyOffset(verifier, VT_TRACKING_ID) &&
         verifier.VerifyString(tracking_id()) && verifier.EndTable();
}

// Runs once for each reference to such a table, whether it comes from Services or from AdsService,
// and each run adds to the table count.
bool AnalyticsService::Verify(flatbuffers::Verifier& verifier) const {
  return VerifyTableStart(verifier) &&
         VerifyField<int32_t>(verifier, VT_STATUS, sizeof(int32_t)) &&
         VerifyOffset(verifier, VT_ANALYTICS_PROPERTY) &&
         verifier.VerifyTable(analytics_property()) && verifier.EndTable();
}

bool AppInviteService::Verify(flatbuffers::Verifier& verifier) const {
  return VerifyTableStart(verifier) &&
         VerifyField<int32_t>(verifier, VT_STATUS, sizeof(int32_t)) &&
         verifier.EndTable();
}

// Lies on the longest path of the schema: GoogleServices, Client, Services, AdsService,
// AnalyticsService, AnalyticsProperty, which is a depth of 6 against the default limit of 64.
bool AdsService::Verify(flatbuffers::Verifier& verifier) const {
  return VerifyTableStart(verifier) &&
         VerifyField<int32_t>(verifier, VT_STATUS, sizeof(int32_t)) &&
         VerifyOffset(verifier, VT_TEST_BANNER_AD_UNIT_ID) &&
         verifier.VerifyString(test_banner_ad_unit_id()) &&
         VerifyOffset(verifier, VT_TEST_INTERSTITIAL_AD_UNIT_ID) &&
         verifier.VerifyString(test_interstitial_ad_unit_id()) &&
         VerifyOffset(verifier, VT_ANALYTICS_SERVICE) &&
         verifier.VerifyTable(analytics_service()) && verifier.EndTable();
}

bool Services::Verify(flatbuffers::Verifier& verifier) const {
  return VerifyTableStart(verifier) &&
         VerifyOffset(verifier, VT_ANALYTICS_SERVICE) &&
         verifier.VerifyTable(analytics_service()) &&
         VerifyOffset(verifier, VT_APPINVITE_SERVICE) &&
         verifier.VerifyTable(appinvite_service()) &&
         VerifyOffset(verifier, VT_ADS_SERVICE) &&
         verifier.VerifyTable(ads_service()) && verifier.EndTable();
}

// Each vector needs both calls in this order. VerifyVector proves that the length and the element
// offsets lie inside the buffer, then VerifyVectorOfTables loops over that length and verifies
// each element. Swapped, the loop would trust an unchecked length. Absent and empty vectors both
// pass.
bool Client::Verify(flatbuffers::Verifier& verifier) const {
  return VerifyTableStart(verifier) && VerifyOffset(verifier, VT_CLIENT_INFO) &&
         verifier.VerifyTable(client_info()) &&
         VerifyOffset(verifier, VT_OAUTH_CLIENT) &&
         verifier.VerifyVector(oauth_client()) &&
         verifier.VerifyVectorOfTables(oauth_client()) &&
         VerifyOffset(verifier, VT_API_KEY) &&
         verifier.VerifyVector(api_key()) &&
         verifier.VerifyVectorOfTables(api_key()) &&
         VerifyOffset(verifier, VT_SERVICES) &&
         verifier.VerifyTable(services()) && verifier.EndTable();
}

// A root without project_info or with no clients still verifies, so readers must test for null and
// for size before using them.
bool GoogleServices::Verify(flatbuffers::Verifier& verifier) const {
  return VerifyTableStart(verifier) &&
         VerifyOffset(verifier, VT_PROJECT_INFO) &&
         verifier.VerifyTable(project_info()) &&
         VerifyOffset(verifier, VT_CLIENT) && verifier.VerifyVector(client()) &&
         verifier.VerifyVectorOfTables(client()) &&
         VerifyOffset(verifier, VT_CONFIGURATION_VERSION) &&
         verifier.VerifyString(configuration_version()) && verifier.EndTable();
}

bool VerifyGoogleServicesBuffer(const uint8_t* data, size_t size) {
  flatbuffers::Verifier verifier(data, size);
  // The null identifier skips the file identifier check, as the schema declares none. An empty
  // buffer fails here because the root offset does not fit.
  return verifier.VerifyBuffer<GoogleServices>(nullptr);
}

}  // namespace fbs
}  // namespace firebase
