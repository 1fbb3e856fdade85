/*
 * Builds custom export qualities and converts qualities to and from JSON. Building keeps a finite
 * rate as given, while reading clamps it, so the two routes can give different rates for the same
 * number.
 */
#include "core/model/export_quality.hpp"

#include <cmath>
#include <string>

#include "core/base/hashing.hpp"
#include "core/base/numeric.hpp"

namespace quorvale {

namespace {

// The fixed levels by name; any other name, "custom" included, is high.
ExportQuality fixedLevelNamed(std::string_view name) {
  if (name == "low") return ExportQuality::low();
  if (name == "medium") return ExportQuality::medium();
  return ExportQuality::high();
}

}  // namespace

// A rate of 5000 set from code stays 5000, but after writing and reading back it is 2000, because
// `decode` applies the file's range.
ExportQuality ExportQuality::custom(double megabitsPerSecond) {
  const double rate =
      std::isfinite(megabitsPerSecond)
          ? megabitsPerSecond
          : clamped(megabitsPerSecond, minimumMegabitsPerSecond, maximumMegabitsPerSecond);
  return ExportQuality(Kind::custom, rate);
}

std::optional<double> ExportQuality::megabitsPerSecond() const {
  if (kind_ != Kind::custom) return std::nullopt;
  return megabitsPerSecond_;
}

Json JsonCodec<ExportQuality>::encode(const ExportQuality& quality) {
  ObjectWriter writer;
  writer.put("kind", std::string(rawValue(quality.kind())));
  // The fixed levels have no rate, and an absent value writes no key: low becomes just
  // {"kind":"low"}.
  writer.put("megabitsPerSecond", quality.megabitsPerSecond());
  return writer.done();
}

Decoded<ExportQuality> JsonCodec<ExportQuality>::decode(const Json& json) {
  // Bare text has no place for a rate, so even "custom" ends as high here.
  if (json.is_string()) return fixedLevelNamed(json.get_ref<const std::string&>());
  auto object = readObject(json);
  if (!object) return std::unexpected(object.error());
  const std::string kind = object->get<std::string>("kind", "high");
  if (kind != "custom") return fixedLevelNamed(kind);
  // Clamped before the call, since `custom` would let a finite 0 or 5000 through. The 10 stands in
  // when the rate is missing or is not a number, as with the text "12".
  return ExportQuality::custom(clamped(object->get<double>("megabitsPerSecond", 10.0),
                                       ExportQuality::minimumMegabitsPerSecond,
                                       ExportQuality::maximumMegabitsPerSecond));
}

}  // namespace quorvale

std::size_t std::hash<quorvale::ExportQuality>::operator()(
    const quorvale::ExportQuality& q) const noexcept {
  return quorvale::hashValues(q.kind(), q.megabitsPerSecond());
}
