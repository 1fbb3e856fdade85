#pragma once

// Test support: an environment variable set (or removed) for the life of an object, then put
// back as it was. The time-zone cache is refreshed both ways, so a test may override TZ too.

#include <stdlib.h>
#include <time.h>

#include <optional>
#include <string>

namespace quorvale::fixtures {

class EnvironmentOverride {
 public:
  // No value removes the variable.
  EnvironmentOverride(const char* name, const std::optional<std::string>& value) : name_(name) {
    if (const char* old = ::getenv(name)) old_ = old;
    apply(value);
  }
  EnvironmentOverride(const char* name, const char* value)
      : EnvironmentOverride(name, value ? std::optional<std::string>(value) : std::nullopt) {}
  EnvironmentOverride(const EnvironmentOverride&) = delete;
  EnvironmentOverride& operator=(const EnvironmentOverride&) = delete;
  ~EnvironmentOverride() { apply(old_); }

 private:
  void apply(const std::optional<std::string>& value) const {
    if (value) {
      ::setenv(name_, value->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
    ::tzset();
  }

  const char* name_;
  std::optional<std::string> old_;
};

}  // namespace quorvale::fixtures
