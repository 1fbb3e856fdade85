/*
 * Gives error numbers and codes a text, using the "C" locale for system errors so that the wording
 * does not follow the user's language.
 */
#include "core/platform/system/system_error_text.hpp"

#include <fmt/format.h>
#include <locale.h>

#include <cstring>

namespace quorvale {

std::string systemErrorText(int errorNumber) {
  static const locale_t english = newlocale(LC_ALL_MASK, "C", locale_t{});
  if (english == locale_t{}) return fmt::format("system error {}", errorNumber);
  return strerror_l(errorNumber, english);
}

std::string errorText(const std::error_code& error) {
  // On Linux both categories number their errors as errno does, so one lookup serves both.
  if (error.category() == std::generic_category() || error.category() == std::system_category())
    return systemErrorText(error.value());
  return error.message();
}

}  // namespace quorvale
