/*
 * Converts limits to milliseconds and reduces an operation's outcome to true or false, racing it
 * against the deadline and the interruption.
 */
#include "devmodes/selfcheck/harness/waits.hpp"

#include <cmath>

namespace quorvale::selfcheck {

Milliseconds secondsLimit(double seconds) {
  // Written as a negation so that NaN, which fails every ordering comparison, also gives 0.
  if (!(seconds > 0)) return Milliseconds{0};
  // A day is longer than any run; a larger or non-finite limit waits that long.
  return Milliseconds{
      static_cast<Milliseconds::rep>(std::llround(std::min(seconds, 86400.0) * 1000))};
}

Task<bool> finishes(const Waits& waits, double limitSeconds,
                    Task<std::expected<void, RunError>> operation) {
  auto wait = detail::oneShot<bool>(
      waits, secondsLimit(limitSeconds),
      [operation = std::move(operation)](std::shared_ptr<detail::OneShot<bool>> state) mutable {
        startDetached(std::move(operation),
                      [state](Outcome<std::expected<void, RunError>> outcome) {
                        // An escaped exception sits at index 1, so the index is tested before
                        // `std::get<0>`, which would throw.
                        const bool ok = outcome.index() == 0 && std::get<0>(outcome).has_value();
                        state->finish(ok);
                      });
      });
  const std::expected<bool, RunError> result = co_await std::move(wait);
  co_return result.value_or(false);
}

}  // namespace quorvale::selfcheck
