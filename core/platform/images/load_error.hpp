#pragma once

#include <string>
#include <utility>

namespace quorvale {

// Why a photo could not be decoded. Carries the file's full path; the message names only its
// last component.
struct LoadError {
  enum class Kind {
    cannotOpen,    // the file does not open as an image, or holds no image
    cannotDecode,  // it opened, but no image could be made from it
  };

  Kind kind = Kind::cannotOpen;
  std::string path;

  static LoadError cannotOpen(std::string path) { return {Kind::cannotOpen, std::move(path)}; }
  static LoadError cannotDecode(std::string path) { return {Kind::cannotDecode, std::move(path)}; }

  // "Can't open “name”." or "Can't decode “name”.".
  std::string message() const;

  bool operator==(const LoadError&) const = default;
};

}  // namespace quorvale
