/*
 * Turns raw benchmark samples into figures and prints how one figure compares with another.
 * Summarise calls Quantile and Median, which sort their own copies, so callers' samples keep their
 * order. Format builds the texts that Verdict prints beside its ratio.
 */
#include "bench/support/bench_support.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>

namespace quillet {
namespace bench {

double Quantile(std::vector<double> values, double q) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const double rank = std::ceil(q * static_cast<double>(values.size()));
  // A rank counts from 1 and the index from 0: 25 values at q 0.1 give 2.5, rounded up to 3, so
  // index 2. The clamps keep q of 0 or above 1 inside the vector.
  const size_t index =
      rank <= 1 ? 0 : std::min(values.size(), static_cast<size_t>(rank)) - 1;
  return values[index];
}

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle]
                                : (values[middle - 1] + values[middle]) / 2;
}

Statistics Summarise(const std::vector<double>& values) {
  Statistics statistics;
  if (values.empty()) return statistics;
  double sum = 0;
  for (double value : values) sum += value;
  statistics.tenth = Quantile(values, 0.1);
  statistics.median = Median(values);
  statistics.mean = sum / static_cast<double>(values.size());
  statistics.min = *std::min_element(values.begin(), values.end());
  statistics.max = *std::max_element(values.begin(), values.end());
  return statistics;
}

std::string Format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list again;
  // The measuring call uses up args, so the writing call needs its own copy.
  va_copy(again, args);
  const int length = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  std::string text;
  if (length > 0) {
    // vsnprintf also writes a terminating null; the extra byte holds it and the second resize
    // drops it.
    text.resize(static_cast<size_t>(length) + 1);
    std::vsnprintf(&text[0], text.size(), format, again);
    text.resize(static_cast<size_t>(length));
  }
  va_end(again);
  return text;
}

bool Verdict(const std::string& name, const std::string& claim, double figure,
             const std::string& figure_text, double floor,
             const std::string& floor_text, double limit) {
  // A floor of zero or less gives an infinite ratio, which no finite limit meets.
  const double ratio = floor > 0 ? figure / floor : INFINITY;
  const bool met = ratio <= limit;
  const char* outcome = met ? "met" : "NOT met";
  std::printf("verdict: %s (%.2fx): %s\n", claim.c_str(), ratio, outcome);
  std::printf("summary: %s|%s|%s|%.2fx|%.2fx|%s\n", name.c_str(),
              figure_text.c_str(), floor_text.c_str(), ratio, limit, outcome);
  std::fflush(stdout);
  return met;
}

}  // namespace bench
}  // namespace quillet
