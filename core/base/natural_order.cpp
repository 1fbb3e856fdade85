#include "core/base/natural_order.hpp"

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/stringpiece.h>

#include <cstdint>
#include <limits>
#include <memory>

namespace quorvale {

namespace {

// The root collation, not the process locale's: a project sorts the same on every machine,
// and the POSIX locale's collation would rank every capital before every small letter.
// Identical strength makes case and accents decide only between otherwise equal texts.
std::unique_ptr<icu::Collator> makeCollator() {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::Collator> collator(
      icu::Collator::createInstance(icu::Locale::getRoot(), status));
  if (U_FAILURE(status) || !collator) return nullptr;
  collator->setAttribute(UCOL_NUMERIC_COLLATION, UCOL_ON, status);
  collator->setAttribute(UCOL_STRENGTH, UCOL_IDENTICAL, status);
  if (U_FAILURE(status)) return nullptr;
  return collator;
}

// Collators must not be shared between threads for comparing, but cloning a const one is
// safe and much cheaper than building it from the rules again.
icu::Collator* threadCollator() {
  static const std::unique_ptr<const icu::Collator> prototype = makeCollator();
  thread_local const std::unique_ptr<icu::Collator> collator(prototype ? prototype->clone()
                                                                       : nullptr);
  return collator.get();
}

int byteOrder(std::string_view a, std::string_view b) {
  const int c = a.compare(b);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

}  // namespace

int naturalCompare(std::string_view a, std::string_view b) {
  if (a == b) return 0;
  constexpr std::size_t pieceLimit = std::numeric_limits<std::int32_t>::max();
  icu::Collator* collator = threadCollator();
  // Without collation data (or for texts too long for it) the bytes still give a total order.
  if (collator == nullptr || a.size() > pieceLimit || b.size() > pieceLimit) return byteOrder(a, b);

  UErrorCode status = U_ZERO_ERROR;
  const UCollationResult result = collator->compareUTF8(
      icu::StringPiece(a.data(), static_cast<std::int32_t>(a.size())),
      icu::StringPiece(b.data(), static_cast<std::int32_t>(b.size())), status);
  if (U_FAILURE(status) || result == UCOL_EQUAL) return byteOrder(a, b);
  return result == UCOL_LESS ? -1 : 1;
}

}  // namespace quorvale
