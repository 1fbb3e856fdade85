/*
 * Hashes the path and bucket together, the same fields that equality compares.
 */
#include "core/render/image_key.hpp"

#include "core/base/hashing.hpp"

std::size_t std::hash<quorvale::ImageKey>::operator()(
    const quorvale::ImageKey& key) const noexcept {
  return quorvale::hashValues(key.path, key.bucket);
}
