// What every benchmark shares: a stopwatch, the median and quantiles of a
// set of samples, printf's formatting into a string, and the verdict line
// with the summary line that scripts/bench.sh collects. Plain functions;
// any thread.
#ifndef QUILLET_BENCH_SUPPORT_BENCH_SUPPORT_H_
#define QUILLET_BENCH_SUPPORT_BENCH_SUPPORT_H_

#include <chrono>
#include <string>
#include <vector>

#include "base/log.h"

namespace quillet {
namespace bench {

// Time since the stopwatch was made or last restarted.
class Stopwatch {
 public:
  Stopwatch() : start_(std::chrono::steady_clock::now()) {}
  void Restart() { start_ = std::chrono::steady_clock::now(); }
  double ElapsedUs() const {
    return std::chrono::duration<double, std::micro>(
               std::chrono::steady_clock::now() - start_)
        .count();
  }

 private:
  std::chrono::steady_clock::time_point start_;
};

// The value below which a share `q` (0 to 1) of `values` lies, by nearest
// rank; 0 for no values.
double Quantile(std::vector<double> values, double q);
// The middle value (the mean of the two middle ones for an even count); 0
// for no values.
double Median(std::vector<double> values);

struct Statistics {
  double tenth = 0;  // the 10th percentile
  double median = 0;
  double mean = 0;
  double min = 0;
  double max = 0;
};
Statistics Summarise(const std::vector<double>& values);

// printf's formatting, into a string as long as it takes: for the texts of
// a verdict.
std::string Format(const char* format, ...) QUILLET_PRINTF_FORMAT(1, 2);

// Judges `figure` against `floor`, both in the same unit: prints
//   verdict: <claim> (<ratio>x): met | NOT met
//   summary: <name>|<figure_text>|<floor_text>|<ratio>x|<limit>x|met | NOT met
// and returns whether figure / floor is at most `limit`.
bool Verdict(const std::string& name, const std::string& claim, double figure,
             const std::string& figure_text, double floor,
             const std::string& floor_text, double limit);

}  // namespace bench
}  // namespace quillet

#endif  // QUILLET_BENCH_SUPPORT_BENCH_SUPPORT_H_
