// The configuration file format of a Firebase project for Android apps
// ("google-services.json"), as the app core reads it.
//
// Internal to the app core. The format is kept as a flatbuffers schema text
// (kGoogleServicesSchema, namespace firebase.fbs, root GoogleServices) that
// the JSON parser reads at run time; the parser turns a configuration file
// into a flatbuffers buffer, and the table views below read that buffer.
// The views are written by hand in the shape that flatc would generate: each
// field's vtable offset is 4 + 2 * (its position in the table's declaration),
// so the schema text and the views must list the fields in the same order.
//
// A buffer must pass VerifyGoogleServicesBuffer before any view touches it:
// the verifier checks every table, vector and string reachable from the
// root against the buffer's bounds. Stateless; any thread may call these.
#ifndef QUILLET_APP_GOOGLE_SERVICES_H_
#define QUILLET_APP_GOOGLE_SERVICES_H_

#include <cstddef>
#include <cstdint>

#include "flatbuffers/flatbuffers.h"

namespace firebase {
namespace fbs {

// The schema, in flatbuffers schema language.
extern const char kGoogleServicesSchema[];

// Vtable offset of the field at `index` in its table's declaration.
constexpr flatbuffers::voffset_t FieldOffset(int index) {
  return static_cast<flatbuffers::voffset_t>(4 + 2 * index);
}

using String = flatbuffers::String;
template <typename T>
using TableVector = flatbuffers::Vector<flatbuffers::Offset<T>>;

struct ProjectInfo : private flatbuffers::Table {
  enum : flatbuffers::voffset_t {
    VT_PROJECT_NUMBER = FieldOffset(0),
    VT_FIREBASE_URL = FieldOffset(1),
    VT_PROJECT_ID = FieldOffset(2),
    VT_STORAGE_BUCKET = FieldOffset(3),
  };
  const String* project_number() const {
    return GetPointer<const String*>(VT_PROJECT_NUMBER);
  }
  const String* firebase_url() const {
    return GetPointer<const String*>(VT_FIREBASE_URL);
  }
  const String* project_id() const {
    return GetPointer<const String*>(VT_PROJECT_ID);
  }
  const String* storage_bucket() const {
    return GetPointer<const String*>(VT_STORAGE_BUCKET);
  }
  bool Verify(flatbuffers::Verifier& verifier) const;
};

struct AndroidClientInfo : private flatbuffers::Table {
  enum : flatbuffers::voffset_t {
    VT_PACKAGE_NAME = FieldOffset(0),
  };
  const String* package_name() const {
    return GetPointer<const String*>(VT_PACKAGE_NAME);
  }
  bool Verify(flatbuffers::Verifier& verifier) const;
};

struct ClientInfo : private flatbuffers::Table {
  enum : flatbuffers::voffset_t {
    VT_MOBILESDK_APP_ID = FieldOffset(0),
    VT_ANDROID_CLIENT_INFO = FieldOffset(1),
  };
  const String* mobilesdk_app_id() const {
    return GetPointer<const String*>(VT_MOBILESDK_APP_ID);
  }
  const AndroidClientInfo* android_client_info() const {
    return GetPointer<const AndroidClientInfo*>(VT_ANDROID_CLIENT_INFO);
  }
  bool Verify(flatbuffers::Verifier& verifier) const;
};

struct AndroidInfo : private flatbuffers::Table {
  enum : flatbuffers::voffset_t {
    VT_PACKAGE_NAME = FieldOffset(0),
    VT_CERTIFICATE_HASH = FieldOffset(1),
  };
  const String* package_name() const {
    return GetPointer<const String*>(VT_PACKAGE_NAME);
  }
  const String* certificate_hash() const {
    return GetPointer<const String*>(VT_CERTIFICATE_HASH);
  }
  bool Verify(flatbuffers::Verifier& verifier) const;
};

struct OAuthClient : private flatbuffers::Table {
  enum : flatbuffers::voffset_t {
    VT_CLIENT_ID = FieldOffset(0),
    VT_CLIENT_TYPE = FieldOffset(1),
    VT_ANDROID_INFO = FieldOffset(2),
  };
  const String* client_id() const {
    return GetPointer<const String*>(VT_CLIENT_ID);
  }
  int32_t client_type() const { return GetField<int32_t>(VT_CLIENT_TYPE, 0); }
  const AndroidInfo* android_info() const {
    return GetPointer<const AndroidInfo*>(VT_ANDROID_INFO);
  }
  bool Verify(flatbuffers::Verifier& verifier) const;
};

struct ApiKey : private flatbuffers::Table {
  enum : flatbuffers::voffset_t {
    VT_CURRENT_KEY = FieldOffset(0),
  };
  const String* current_key() const {
    return GetPointer<const String*>(VT_CURRENT_KEY);
  }
  bool Verify(flatbuffers::Verifier& verifier) const;
};

struct AnalyticsProperty : private flatbuffers::Table {
  enum : flatbuffers::voffset_t {
    VT_TRACKING_ID = FieldOffset(0),
  };
  const String* tracking_id() const {
    return GetPointer<const String*>(VT_TRACKING_ID);
  }
  bool Verify(flatbuffers::Verifier& verifier) const;
};

struct AnalyticsService : private flatbuffers::Table {
  enum : flatbuffers::voffset_t {
    VT_STATUS = FieldOffset(0),
    VT_ANALYTICS_PROPERTY = FieldOffset(1),
  };
  int32_t status() const { return GetField<int32_t>(VT_STATUS, 0); }
  const AnalyticsProperty* analytics_property() const {
    return GetPointer<const AnalyticsProperty*>(VT_ANALYTICS_PROPERTY);
  }
  bool Verify(flatbuffers::Verifier& verifier) const;
};

struct AppInviteService : private flatbuffers::Table {
  enum : flatbuffers::voffset_t {
    VT_STATUS = FieldOffset(0),
  };
  int32_t status() const { return GetField<int32_t>(VT_STATUS, 0); }
  bool Verify(flatbuffers::Verifier& verifier) const;
};

struct AdsService : private flatbuffers::Table {
  enum : flatbuffers::voffset_t {
    VT_STATUS = FieldOffset(0),
    VT_TEST_BANNER_AD_UNIT_ID = FieldOffset(1),
    VT_TEST_INTERSTITIAL_AD_UNIT_ID = FieldOffset(2),
    VT_ANALYTICS_SERVICE = FieldOffset(3),
  };
  int32_t status() const { return GetField<int32_t>(VT_STATUS, 0); }
  const String* test_banner_ad_unit_id() const {
    return GetPointer<const String*>(VT_TEST_BANNER_AD_UNIT_ID);
  }
  const String* test_interstitial_ad_unit_id() const {
    return GetPointer<const String*>(VT_TEST_INTERSTITIAL_AD_UNIT_ID);
  }
  const AnalyticsService* analytics_service() const {
    return GetPointer<const AnalyticsService*>(VT_ANALYTICS_SERVICE);
  }
  bool Verify(flatbuffers::Verifier& verifier) const;
};

struct Services : private flatbuffers::Table {
  enum : flatbuffers::voffset_t {
    VT_ANALYTICS_SERVICE = FieldOffset(0),
    VT_APPINVITE_SERVICE = FieldOffset(1),
    VT_ADS_SERVICE = FieldOffset(2),
  };
  const AnalyticsService* analytics_service() const {
    return GetPointer<const AnalyticsService*>(VT_ANALYTICS_SERVICE);
  }
  const AppInviteService* appinvite_service() const {
    return GetPointer<const AppInviteService*>(VT_APPINVITE_SERVICE);
  }
  const AdsService* ads_service() const {
    return GetPointer<const AdsService*>(VT_ADS_SERVICE);
  }
  bool Verify(flatbuffers::Verifier& verifier) const;
};

struct Client : private flatbuffers::Table {
  enum : flatbuffers::voffset_t {
    VT_CLIENT_INFO = FieldOffset(0),
    VT_OAUTH_CLIENT = FieldOffset(1),
    VT_API_KEY = FieldOffset(2),
    VT_SERVICES = FieldOffset(3),
  };
  const ClientInfo* client_info() const {
    return GetPointer<const ClientInfo*>(VT_CLIENT_INFO);
  }
  const TableVector<OAuthClient>* oauth_client() const {
    return GetPointer<const TableVector<OAuthClient>*>(VT_OAUTH_CLIENT);
  }
  const TableVector<ApiKey>* api_key() const {
    return GetPointer<const TableVector<ApiKey>*>(VT_API_KEY);
  }
  const Services* services() const {
    return GetPointer<const Services*>(VT_SERVICES);
  }
  bool Verify(flatbuffers::Verifier& verifier) const;
};

struct GoogleServices : private flatbuffers::Table {
  enum : flatbuffers::voffset_t {
    VT_PROJECT_INFO = FieldOffset(0),
    VT_CLIENT = FieldOffset(1),
    VT_CONFIGURATION_VERSION = FieldOffset(2),
  };
  const ProjectInfo* project_info() const {
    return GetPointer<const ProjectInfo*>(VT_PROJECT_INFO);
  }
  const TableVector<Client>* client() const {
    return GetPointer<const TableVector<Client>*>(VT_CLIENT);
  }
  const String* configuration_version() const {
    return GetPointer<const String*>(VT_CONFIGURATION_VERSION);
  }
  bool Verify(flatbuffers::Verifier& verifier) const;
};

// Checks that `size` bytes at `data` hold a GoogleServices root with every
// reachable table, vector and string inside the buffer, at the verifier's
// default limits (nesting depth 64, 1000000 tables, alignment checked).
bool VerifyGoogleServicesBuffer(const uint8_t* data, size_t size);

// The root of a buffer that passed VerifyGoogleServicesBuffer.
inline const GoogleServices* GetGoogleServices(const uint8_t* data) {
  return flatbuffers::GetRoot<GoogleServices>(data);
}

}  // namespace fbs
}  // namespace firebase

#endif  // QUILLET_APP_GOOGLE_SERVICES_H_
