/*
 * Filters media assets by the words of a search text and puts the matches in the chosen order.
 * Query words and file names pass through the same conversion before they are compared, so case
 * and accents make no difference on either side. The single-asset check and the list version share
 * the word splitting and the name test, which keeps their answers the same.
 */
#include "core/media/bin_query.hpp"

#include <unicode/normalizer2.h>
#include <unicode/stringpiece.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <cstdint>
#include <limits>

namespace quorvale::BinQuery {

namespace {

// The length handed on is 32-bit, so longer text is cut at 2147483647 bytes instead of its size
// wrapping round.
icu::UnicodeString fromUTF8(std::string_view text) {
  // Ill-formed bytes (file names need not be UTF-8) become U+FFFD and match only themselves.
  const auto length = static_cast<std::int32_t>(
      std::min<std::size_t>(text.size(), std::numeric_limits<std::int32_t>::max()));
  return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), length));
}

// The form in which texts are compared: case folded (locale-free), decomposed, and without
// nonspacing marks, so "Café", "CAFE" and "cafe\u0301" all read "cafe".
icu::UnicodeString searchForm(icu::UnicodeString text) {
  text.foldCase(U_FOLD_CASE_DEFAULT);
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* decomposition = icu::Normalizer2::getNFDInstance(status);
  if (U_SUCCESS(status) && decomposition != nullptr) {
    // An accent can be dropped only once it is a separate mark: é becomes e plus U+0301. If
    // normalising fails, the folded text is used as it is and a precomposed é stays distinct from
    // e.
    icu::UnicodeString decomposed = decomposition->normalize(text, status);
    if (U_SUCCESS(status)) text = std::move(decomposed);
  }
  icu::UnicodeString stripped;
  for (std::int32_t i = 0; i < text.length();) {
    const UChar32 c = text.char32At(i);
    if (u_charType(c) != U_NON_SPACING_MARK) stripped.append(c);
    // Steps by whole code points, one or two UTF-16 units, so surrogate pairs stay together.
    i += U16_LENGTH(c);
  }
  return stripped;
}

// The query's words in search form; runs of white space of any kind separate them.
std::vector<icu::UnicodeString> queryWords(std::string_view query) {
  const icu::UnicodeString text = fromUTF8(query);
  std::vector<icu::UnicodeString> words;
  std::int32_t start = 0;
  const auto endWord = [&](std::int32_t end) {
    // The length check drops the empty pieces left by leading, trailing or doubled spaces: " a  b"
    // gives just a and b.
    if (end > start) words.push_back(searchForm(icu::UnicodeString(text, start, end - start)));
  };
  for (std::int32_t i = 0; i < text.length();) {
    const UChar32 c = text.char32At(i);
    const std::int32_t next = i + U16_LENGTH(c);
    if (u_isUWhiteSpace(c)) {
      endWord(i);
      start = next;
    }
    i = next;
  }
  // The last word has no white space after it to end it.
  endWord(text.length());
  return words;
}

// Words may occur anywhere in the name, in any order, and may overlap: "each beach" matches
// Beach.jpg.
bool nameHasEveryWord(const MediaAsset& asset, const std::vector<icu::UnicodeString>& words) {
  const icu::UnicodeString name = searchForm(fromUTF8(asset.fileName));
  return std::all_of(words.begin(), words.end(),
                     [&](const icu::UnicodeString& word) { return name.indexOf(word) >= 0; });
}

}  // namespace

bool matches(const MediaAsset& asset, std::string_view query) {
  const auto words = queryWords(query);
  return words.empty() || nameHasEveryWord(asset, words);
}

std::vector<MediaAsset> apply(std::span<const MediaAsset> assets, std::string_view query,
                              BinOrder order, bool ascending) {
  const auto words = queryWords(query);
  std::vector<MediaAsset> shown;
  if (words.empty()) {
    shown.assign(assets.begin(), assets.end());
  } else {
    std::copy_if(assets.begin(), assets.end(), std::back_inserter(shown),
                 [&](const MediaAsset& asset) { return nameHasEveryWord(asset, words); });
  }
  if (const auto key = sortKey(order)) return sortAssets(shown, *key, ascending);
  // Import order has no sort key, so descending simply reverses the order the assets came in,
  // which the filter preserves.
  if (!ascending) std::reverse(shown.begin(), shown.end());
  return shown;
}

}  // namespace quorvale::BinQuery
