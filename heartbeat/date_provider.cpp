#include "heartbeat/date_provider.h"

#include <ctime>

namespace firebase {
namespace heartbeat {

std::string DateProviderImpl::GetDate() const {
  const std::time_t now = std::time(nullptr);
  if (now == static_cast<std::time_t>(-1)) return std::string();
  std::tm calendar = {};
  // std::gmtime shares one result between threads; each app's job runs on
  // its own thread, so the reentrant forms are used.
#if defined(_WIN32)
  if (gmtime_s(&calendar, &now) != 0) return std::string();
#else
  if (gmtime_r(&now, &calendar) == nullptr) return std::string();
#endif
  char date[32];
  const size_t length =
      std::strftime(date, sizeof(date), "%Y-%m-%d", &calendar);
  return std::string(date, length);
}

}  // namespace heartbeat
}  // namespace firebase
