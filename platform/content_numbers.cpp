/*
 * Checks numbers from content files and throws SceneError with the field's name when one does not
 * fit.
 */
#include "platform/content_numbers.h"

#include <cmath>
#include <sstream>

#include "platform/type_registry.h"

namespace qf::content {
namespace {
std::string shown(double v) {
  std::ostringstream out;
  out << v;
  return out.str();
}
}  // namespace

float number(const nlohmann::json& j, const std::string& what, float lo, float hi) {
  if (!j.is_number()) throw SceneError(what + " must be a number, got " + detail::jsonKind(j));
  const double v = j.get<double>();
  // Tested as a double, before narrowing to float could change the value. NaN passes both
  // comparisons, so isfinite has to catch it.
  if (!std::isfinite(v) || v < lo || v > hi)
    throw SceneError(what + " must be from " + shown(lo) + " to " + shown(hi) + ", got " +
                     shown(v));
  return static_cast<float>(v);
}

// The sign is kept: within 0.001 to 1000, -0.5 comes back as -0.5, while 0 is refused.
float magnitude(const nlohmann::json& j, const std::string& what, float lo, float hi) {
  const float v = number(j, what, -hi, hi);
  if (std::fabs(v) < lo)
    throw SceneError(what + " must be at least " + shown(lo) + " across (not nothing), got " +
                     shown(v));
  return v;
}

}  // namespace qf::content
