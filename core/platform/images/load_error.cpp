/*
 * Turns a load failure into one sentence for people, chosen by its kind and naming the last path
 * component.
 */
#include "core/platform/images/load_error.hpp"

#include <fmt/format.h>

#include "core/base/path_text.hpp"

namespace quorvale {

std::string LoadError::message() const {
  const std::string name = lastPathComponent(path);
  switch (kind) {
    case Kind::cannotOpen:
      return fmt::format("Can't open \u201C{}\u201D.", name);
    case Kind::cannotDecode:
      return fmt::format("Can't decode \u201C{}\u201D.", name);
  }
  // Reached only when `kind` holds no named enumerator.
  return fmt::format("Can't open \u201C{}\u201D.", name);
}

}  // namespace quorvale
