#pragma once

// Why a fallible self-check step ended early. Steps return std::expected<T, RunError>; the run
// that meets one ends with it.

#include <string>

namespace quorvale::selfcheck {

struct RunError {
  enum class Kind {
    timedOut,     // a wait's deadline passed first
    interrupted,  // the run is being stopped (quitting)
    gone,         // the window, workspace or object waited on went away
    failed,       // the operation itself failed; the message says how
  };
  Kind kind = Kind::failed;
  std::string message;

  static RunError timedOut() { return {Kind::timedOut, "timed out"}; }
  static RunError interrupted() { return {Kind::interrupted, "interrupted"}; }
  static RunError gone(std::string what) { return {Kind::gone, what + " went away"}; }
  static RunError failed(std::string message) { return {Kind::failed, std::move(message)}; }

  bool operator==(const RunError&) const = default;
};

}  // namespace quorvale::selfcheck
