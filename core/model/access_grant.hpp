#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/model/json.hpp"

namespace quorvale {

// A stored grant of access to one file or folder, kept in the project so referenced files
// stay readable across launches. The bookmark is opaque data: stored, compared and handed
// back byte for byte.
struct AccessGrant {
  std::string path;  // canonical path of the granted file or folder
  bool isDirectory = false;
  std::vector<std::uint8_t> bookmark;

  bool operator==(const AccessGrant&) const = default;
};

// All three keys are required, the bookmark as base64 text: a grant that lacks one, holds
// a value of the wrong type or malformed base64 fails, and its list skips it.
template <>
struct JsonCodec<AccessGrant> {
  static Json encode(const AccessGrant& grant);
  static Decoded<AccessGrant> decode(const Json& json);
};

}  // namespace quorvale

template <>
struct std::hash<quorvale::AccessGrant> {
  std::size_t operator()(const quorvale::AccessGrant& g) const noexcept;
};
