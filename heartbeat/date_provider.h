// Today's date for the heartbeat controller, as "YYYY-MM-DD" (UTC). Such
// dates compare in calendar order as plain byte strings.
//
// DateProviderImpl reads the wall clock; tests give the controller their
// own provider. Providers hold no lock; the controller calls GetDate on its
// scheduler's worker thread.
#ifndef QUILLET_HEARTBEAT_DATE_PROVIDER_H_
#define QUILLET_HEARTBEAT_DATE_PROVIDER_H_

#include <string>

namespace firebase {
namespace heartbeat {

class DateProvider {
 public:
  virtual ~DateProvider() = default;
  // Today's date, "YYYY-MM-DD"; empty when it cannot be determined.
  virtual std::string GetDate() const = 0;
};

class DateProviderImpl : public DateProvider {
 public:
  // The current UTC calendar date from the wall clock, in whole seconds.
  // Empty when the clock cannot be converted to a calendar date.
  std::string GetDate() const override;
};

}  // namespace heartbeat
}  // namespace firebase

#endif  // QUILLET_HEARTBEAT_DATE_PROVIDER_H_
