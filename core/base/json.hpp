#pragma once

// Reading and writing model values as JSON.
//
// Writing is strict: every member under its own name, optionals only when present (never
// null). Reading is lenient: a key is *missing* when absent or null, *malformed* when its JSON
// type is not the member's (or an integer member holds a fraction or a number beyond 64 bits,
// or a nested value fails); both take the member's default. Only required keys and values that
// are not objects make a whole value fail, and its container absorbs that failure.
//
// A type T joins by specialising JsonCodec<T> with
//   static Json encode(const T&);
//   static Decoded<T> decode(const Json&);

#include <cmath>
#include <cstdint>
#include <expected>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/clamping.hpp"
#include "core/base/lenient_enum.hpp"

namespace quorvale {

using Json = nlohmann::json;

struct DecodeError {
  enum class Kind { keyNotFound, typeMismatch, valueNotFound, dataCorrupted };
  Kind kind = Kind::dataCorrupted;
  std::string detail;

  bool operator==(const DecodeError&) const = default;
};

template <class T>
using Decoded = std::expected<T, DecodeError>;

inline std::unexpected<DecodeError> decodeFailure(DecodeError::Kind kind, std::string detail) {
  return std::unexpected(DecodeError{kind, std::move(detail)});
}

template <class T>
struct JsonCodec;

template <class T>
Json toJson(const T& value) {
  return JsonCodec<T>::encode(value);
}

template <class T>
Decoded<T> fromJson(const Json& json) {
  return JsonCodec<T>::decode(json);
}

// ---- primitives --------------------------------------------------------------------------

template <>
struct JsonCodec<double> {
  static Json encode(double value) { return value; }
  static Decoded<double> decode(const Json& json) {
    if (!json.is_number())
      return decodeFailure(DecodeError::Kind::typeMismatch, "expected a number");
    const double value = json.get<double>();
    if (!std::isfinite(value))
      return decodeFailure(DecodeError::Kind::dataCorrupted, "number is not finite");
    return value;
  }
};

template <>
struct JsonCodec<std::int64_t> {
  static Json encode(std::int64_t value) { return value; }
  static Decoded<std::int64_t> decode(const Json& json) {
    if (json.is_number_integer() && !json.is_number_unsigned()) return json.get<std::int64_t>();
    if (json.is_number_unsigned()) {
      const auto value = json.get<std::uint64_t>();
      if (value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
        return decodeFailure(DecodeError::Kind::dataCorrupted, "integer out of range");
      return static_cast<std::int64_t>(value);
    }
    if (json.is_number_float()) {
      // A whole number written with a fraction part (12.0) is still an integer.
      const double value = json.get<double>();
      if (std::isfinite(value) && value == std::trunc(value) && value >= -9223372036854775808.0 &&
          value < 9223372036854775808.0)
        return static_cast<std::int64_t>(value);
      return decodeFailure(DecodeError::Kind::dataCorrupted, "not an integer");
    }
    return decodeFailure(DecodeError::Kind::typeMismatch, "expected an integer");
  }
};

template <>
struct JsonCodec<bool> {
  static Json encode(bool value) { return value; }
  static Decoded<bool> decode(const Json& json) {
    if (!json.is_boolean())
      return decodeFailure(DecodeError::Kind::typeMismatch, "expected a flag");
    return json.get<bool>();
  }
};

template <>
struct JsonCodec<std::string> {
  static Json encode(const std::string& value) { return value; }
  static Decoded<std::string> decode(const Json& json) {
    if (!json.is_string()) return decodeFailure(DecodeError::Kind::typeMismatch, "expected text");
    return json.get<std::string>();
  }
};

template <LenientRawEnum E>
struct JsonCodec<E> {
  static Json encode(E value) { return std::string(rawValue(value)); }
  static Decoded<E> decode(const Json& json) {
    if (!json.is_string()) return decodeFailure(DecodeError::Kind::typeMismatch, "expected text");
    return fromRawValue<E>(json.get_ref<const std::string&>());
  }
};

// Guarded members read as their underlying number and apply their rule on construction.
template <class T, class Rule>
struct JsonCodec<Guarded<T, Rule>> {
  static Json encode(Guarded<T, Rule> value) { return value.value(); }
  static Decoded<Guarded<T, Rule>> decode(const Json& json) {
    auto value = fromJson<T>(json);
    if (!value) return std::unexpected(value.error());
    return Guarded<T, Rule>(*value);
  }
};

// ---- reading an object -------------------------------------------------------------------

enum class KeyState { present, missing, malformed };

template <class T>
struct KeyRead {
  KeyState state = KeyState::missing;
  std::optional<T> value;
};

// A view of one JSON object with the lenient accessors. Make it with readObject, which fails
// when the value is not an object at all.
class ObjectReader {
 public:
  // Whether the key is there with a non-null value, and the value itself.
  const Json* find(std::string_view key) const {
    const auto it = object_->find(key);
    if (it == object_->end() || it->is_null()) return nullptr;
    return &*it;
  }

  template <class T>
  KeyRead<T> read(std::string_view key) const {
    const Json* json = find(key);
    if (json == nullptr) return {KeyState::missing, std::nullopt};
    auto decoded = fromJson<T>(*json);
    if (!decoded) return {KeyState::malformed, std::nullopt};
    return {KeyState::present, std::move(*decoded)};
  }

  // Missing or malformed gives the default.
  template <class T>
  T get(std::string_view key, T fallback) const {
    auto result = read<T>(key);
    return result.value ? std::move(*result.value) : std::move(fallback);
  }

  // Missing or malformed gives absent.
  template <class T>
  std::optional<T> optional(std::string_view key) const {
    return read<T>(key).value;
  }

  // A key without a default: missing or malformed fails the enclosing value.
  template <class T>
  Decoded<T> required(std::string_view key) const {
    const Json* json = find(key);
    if (json == nullptr)
      return decodeFailure(DecodeError::Kind::keyNotFound, "missing key " + std::string(key));
    auto decoded = fromJson<T>(*json);
    if (!decoded) {
      decoded.error().detail = std::string(key) + ": " + decoded.error().detail;
    }
    return decoded;
  }

  // Lenient array reading: not an array gives an empty list; elements that fail are stepped
  // over and later elements keep their order.
  template <class T>
  std::vector<T> lenientArray(std::string_view key) const {
    std::vector<T> out;
    const Json* json = find(key);
    if (json == nullptr || !json->is_array()) return out;
    out.reserve(json->size());
    for (const Json& element : *json) {
      if (auto decoded = fromJson<T>(element)) out.push_back(std::move(*decoded));
    }
    return out;
  }

  const Json& json() const { return *object_; }

 private:
  friend Decoded<ObjectReader> readObject(const Json& json);
  explicit ObjectReader(const Json& object) : object_(&object) {}
  const Json* object_;
};

inline Decoded<ObjectReader> readObject(const Json& json) {
  if (!json.is_object())
    return decodeFailure(DecodeError::Kind::typeMismatch, "expected an object");
  return ObjectReader(json);
}

// ---- writing an object -------------------------------------------------------------------

class ObjectWriter {
 public:
  template <class T>
  ObjectWriter& put(std::string_view key, const T& value) {
    object_[std::string(key)] = toJson(value);
    return *this;
  }
  // Optional members are written only when present; null is never written.
  template <class T>
  ObjectWriter& put(std::string_view key, const std::optional<T>& value) {
    if (value) object_[std::string(key)] = toJson(*value);
    return *this;
  }
  ObjectWriter& putJson(std::string_view key, Json value) {
    object_[std::string(key)] = std::move(value);
    return *this;
  }
  Json done() { return std::move(object_); }

 private:
  Json object_ = Json::object();
};

}  // namespace quorvale
