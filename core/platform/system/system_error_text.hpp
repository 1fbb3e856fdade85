#pragma once

#include <string>
#include <system_error>

namespace quorvale {

// A system error number's text in the program's own language, whatever the process locale:
// the sentences these texts end are English too.
std::string systemErrorText(int errorNumber);

// `error`'s text, in English for the system's own error numbers.
std::string errorText(const std::error_code& error);

}  // namespace quorvale
