#include "core/base/json_object_stream.hpp"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <algorithm>
#include <array>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <deque>
#include <iterator>
#include <optional>
#include <vector>

#include "core/base/json_document.hpp"
#include "core/base/utf8_text.hpp"

namespace quorvale {

namespace {

constexpr std::size_t rawPieceSize = std::size_t{1} << 20;
// The pieces start small and grow to their full size while the source fills them: a short
// text (a small project, an element of a test) is read without a megabyte to clear first.
constexpr std::size_t firstRawPieceSize = std::size_t{4} << 10;
// A top-level key longer than this streams no array (no list has such a key).
constexpr std::size_t longestStreamedKey = 256;
// Elements of streamed arrays up to this long (every clip, photo and grant) are taken out of
// the text and read on all cores; a longer one is read in place, within the value limit.
constexpr std::size_t longestTakenOutElement = std::size_t{64} << 10;
constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";

// What each byte is to the scan, looked up rather than compared: the filter sees every byte.
enum ByteClass : std::uint8_t {
  plainInString = 1,  // ASCII, neither a quote nor a backslash
  whitespace = 2,
  // What makes up a number or a literal, as opposed to structure, strings and whitespace:
  // bytes of 0x80 or more count too, as they are no structure.
  word = 4,
  number = 8,  // a character a number is written with
};

constexpr std::array<std::uint8_t, 256> byteClasses = [] {
  std::array<std::uint8_t, 256> classes{};
  for (int c = 0; c < 0x80; ++c) {
    std::uint8_t bits = 0;
    if (c != '"' && c != '\\') bits |= plainInString;
    const bool space = c == ' ' || c == '\n' || c == '\r' || c == '\t';
    if (space) bits |= whitespace;
    const bool structure =
        c == '{' || c == '}' || c == '[' || c == ']' || c == ',' || c == ':' || c == '"';
    if (!space && !structure) bits |= word;
    if ((c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E')
      bits |= number;
    classes[static_cast<std::size_t>(c)] = bits;
  }
  for (int c = 0x80; c < 0x100; ++c) classes[static_cast<std::size_t>(c)] = word;
  return classes;
}();

bool is(char c, ByteClass kind) {
  return (byteClasses[static_cast<unsigned char>(c)] & kind) != 0;
}

bool isNumberCharacter(char c) {
  return is(c, number);
}

bool isWhitespace(unsigned char c) {
  return is(static_cast<char>(c), whitespace);
}

// Bytes of a string that need no look: ASCII, neither a quote nor a backslash.
std::size_t plainRun(const char* at, std::size_t left) {
  std::size_t run = 0;
  while (run < left && is(at[run], plainInString)) ++run;
  return run;
}

// Walks the tree with a stack of its own: a file decides how deep it nests.
JsonValueSize sizeOf(const Json& value) {
  JsonValueSize size;
  std::vector<const Json*> left{&value};
  while (!left.empty()) {
    const Json& at = *left.back();
    left.pop_back();
    ++size.values;
    if (at.is_string()) {
      size.textBytes += at.get_ref<const std::string&>().size();
    } else if (at.is_object()) {
      for (const auto& [key, member] : at.get_ref<const Json::object_t&>()) {
        size.keyBytes += key.size();
        left.push_back(&member);
      }
    } else if (at.is_array()) {
      for (const Json& element : at.get_ref<const Json::array_t&>()) left.push_back(&element);
    }
  }
  return size;
}

// An element of a streamed array as the text hands it over: taken out and read on its own
// (with the other elements of its piece, on all cores), or left in the text for the parser
// when it was too large to take out.
struct TakenElement {
  bool takenOut = false;
  std::string text;           // until it is read
  std::optional<Json> value;  // none: not JSON
  JsonValueSize size;
  bool dropped = false;  // its tree was larger than the limit: it reads as null
  bool damaged = false;  // a zero byte in it: it is not read
};

// The text as the parser reads it, pulled from the source a piece at a time. On the way each
// byte sequence that isn't UTF-8 becomes U+FFFD, whitespace that keeps no tokens apart goes,
// a text longer than the limit becomes null (a key, the empty key), and the elements of the
// arrays under the streamed top-level keys are taken out, read on all cores a piece at a
// time, and left in the text as the number 0 that stands for each. The parser is only ever
// given text that is settled: no string before it is known to be short enough, no element
// before it is taken out or left in.
class FilteredText {
 public:
  using Streams = std::function<bool(std::string_view)>;

  FilteredText(const JsonTextSource& source, const JsonStreamLimits& limits, Streams streams)
      : source_(source), limits_(limits), streams_(std::move(streams)), raw_(firstRawPieceSize) {}

  // Whether the text has ended; otherwise `current()` is the next character.
  bool atEnd() { return position_ == safeEnd_ && !refill(); }
  char current() const { return text_[position_]; }
  void advance() { ++position_; }

  // For each array that opens in the top-level object, in order: whether its elements are
  // taken out. The parser only reaches what the scan has passed, so there is always one; none
  // would mean the two read the text differently, and the text is taken for no JSON.
  std::optional<bool> takeArrayDecision() {
    if (arrayDecisions_.empty()) return std::nullopt;
    const bool decision = arrayDecisions_.front();
    arrayDecisions_.pop_front();
    return decision;
  }
  // For each element of an array whose elements are taken out, in order, when the parser
  // reaches it; none as above.
  std::optional<TakenElement> takeElement() {
    if (elements_.empty()) return std::nullopt;
    TakenElement element = std::move(elements_.front());
    elements_.pop_front();
    return element;
  }

  // Once the parser has read the top level whole: whether anything but whitespace follows it
  // (the rest is read only up to the first such byte).
  bool followedByText() {
    for (;;) {
      for (; rawPosition_ < rawEnd_; ++rawPosition_)
        if (!isWhitespace(static_cast<unsigned char>(raw_[rawPosition_]))) return true;
      if (rawEnded_) return false;
      readRaw();
    }
  }

  std::int64_t replaced() const { return replaced_; }
  std::int64_t cut() const { return cut_; }
  bool overlongNumber() const { return overlongNumber_; }
  const std::error_code& readError() const { return readError_; }

 private:
  bool refill() {
    if (finished_) return false;
    // What the parser read goes; only what is still held stays behind.
    text_.erase(0, position_);
    safeEnd_ -= position_;
    if (inString_) quote_ -= position_;
    if (holding_) elementStart_ -= position_;
    position_ = 0;
    while (safeEnd_ == 0 && !finished_) {
      if (!rawEnded_) readRaw();
      scanRaw();
      if (rawEnded_ && rawPosition_ == rawEnd_) {
        // Whatever is unfinished at the end goes to the parser, which fails on it.
        safeEnd_ = text_.size();
        finished_ = true;
      }
    }
    readTakenElements();
    return position_ < safeEnd_;
  }

  // Keeps the bytes not scanned yet (a sequence cut short by the piece's end) and reads more.
  void readRaw() {
    const std::size_t kept = rawEnd_ - rawPosition_;
    std::memmove(raw_.data(), raw_.data() + rawPosition_, kept);
    rawPosition_ = 0;
    rawEnd_ = kept;
    if (sourceFilledPiece_ && raw_.size() < rawPieceSize)
      raw_.resize(std::min(raw_.size() * 4, rawPieceSize));
    const std::size_t room = raw_.size() - kept;
    auto read = source_(raw_.data() + kept, room);
    if (!read) {
      readError_ = read.error();
      rawEnded_ = true;
      finished_ = true;
      return;
    }
    if (*read == 0) rawEnded_ = true;
    sourceFilledPiece_ = *read == room;
    rawEnd_ += *read;
  }

  void scanRaw() {
    while (rawPosition_ < rawEnd_ && !finished_) {
      const char* at = raw_.data() + rawPosition_;
      const std::size_t left = rawEnd_ - rawPosition_;
      const auto lead = static_cast<unsigned char>(*at);
      if (lead >= 0x80) {
        if (!scanSequence(lead)) return;
        continue;
      }
      // Runs of plain bytes go at once: a string's text, the skipped text of a cut one, and
      // the whitespace between tokens.
      if (inString_ && !escape_) {
        const std::size_t run = plainRun(at, left);
        if (run > 0) {
          text_.append(at, run);
          rawPosition_ += run;
          checkStringLength();
          continue;
        }
      } else if (skipping_ && !skippedEscape_) {
        const std::size_t run = plainRun(at, left);
        if (run > 0) {
          rawPosition_ += run;
          continue;
        }
      } else if (!inString_ && !skipping_ && isWhitespace(lead)) {
        std::size_t run = 1;
        while (run < left && isWhitespace(static_cast<unsigned char>(at[run]))) ++run;
        rawPosition_ += run;
        spaced_ = true;
        numberRun_ = 0;
        continue;
      }
      scan(static_cast<char>(lead));
      ++rawPosition_;
      // The rest of a number or a literal goes at once.
      if (!inString_ && !skipping_ && !finished_ && is(static_cast<char>(lead), word))
        scanWordRun();
    }
  }

  // The characters after the first of a number or a literal, up to the next that isn't one.
  void scanWordRun() {
    const char* at = raw_.data() + rawPosition_;
    const std::size_t left = rawEnd_ - rawPosition_;
    std::size_t run = 0;
    while (run < left) {
      const char c = at[run];
      // A byte of 0x80 or more is checked as UTF-8 first, as the start of a sequence.
      if (!is(c, word) || static_cast<unsigned char>(c) >= 0x80) break;
      if (!isNumberCharacter(c)) {
        numberRun_ = 0;
      } else if (++numberRun_ > limits_.longestNumber) {
        overlongNumber_ = true;
        finished_ = true;
        return;
      }
      ++run;
    }
    if (run == 0) return;
    text_.append(at, run);
    rawPosition_ += run;
    settle();
  }

  // A byte of 0x80 or more: the UTF-8 sequence it starts, or U+FFFD for it when none does.
  // False when the piece cuts the sequence short: it waits for the next piece.
  bool scanSequence(unsigned char lead) {
    if (rawPosition_ + utf8LengthClaimedBy(lead) > rawEnd_ && !rawEnded_) return false;
    const std::size_t length =
        utf8SequenceLength(std::string_view(raw_.data() + rawPosition_, rawEnd_ - rawPosition_), 0);
    if (length == 0) {
      if (!skipping_) ++replaced_;
      for (const char c : std::string_view("\xEF\xBF\xBD")) scan(c);
      ++rawPosition_;
    } else {
      for (std::size_t k = 0; k < length; ++k) scan(raw_[rawPosition_ + k]);
      rawPosition_ += length;
    }
    return true;
  }

  void scan(char c) {
    if (skipping_) {
      if (skippedEscape_)
        skippedEscape_ = false;
      else if (c == '\\')
        skippedEscape_ = true;
      else if (c == '"')
        skipping_ = false;
      return;
    }
    if (inString_) {
      text_ += c;
      if (escape_) {
        escape_ = false;
      } else if (c == '\\') {
        escape_ = true;
      } else if (c == '"') {
        endString();
        return;
      }
      checkStringLength();
      return;
    }
    if (isWhitespace(static_cast<unsigned char>(c))) {
      spaced_ = true;
      numberRun_ = 0;
      return;
    }
    if (isNumberCharacter(c)) {
      if (++numberRun_ > limits_.longestNumber) {
        overlongNumber_ = true;
        finished_ = true;
        return;
      }
    } else {
      numberRun_ = 0;
    }
    structure(c);
  }

  // A character outside strings: the nesting, the keys of the top level, and where the
  // elements of a streamed array begin and end.
  void structure(char c) {
    const bool inStreamedArray = streamedArray_ && depth() == 2;
    if (inStreamedArray && holding_ && (c == ',' || c == ']')) endElement();
    if (inStreamedArray && !holding_ && c != ',' && c != ']') beginElement();

    // Whitespace stays only where it keeps two tokens apart ("1 2" must not read as 12), and
    // before the first token: the parser takes a byte order mark only as the text's first bytes.
    const bool inWord = is(c, word);
    if (spaced_ && ((lastWasWord_ && inWord) || !begun_)) text_ += ' ';
    begun_ = true;
    spaced_ = false;
    lastWasWord_ = inWord;
    text_ += c;

    switch (c) {
      case '"':
        beginString();
        break;
      case '{':
      case '[':
        if (c == '[' && depth() == 1) {
          // An array opens in the top-level object: its elements are taken out when it is the
          // value of a streamed key.
          const bool streamed = lastStructure_ == ':' && streams_(memberKey_);
          arrayDecisions_.push_back(streamed);
          streamedArray_ = streamed;
        }
        objects_.push_back(c == '{');
        break;
      case '}':
      case ']':
        if (!objects_.empty()) {
          objects_.pop_back();
          // The top level ends: the parser is given nothing after it.
          if (objects_.empty()) finished_ = true;
        }
        if (depth() <= 1) streamedArray_ = false;
        break;
      case ':':
        if (depth() == 1) memberKey_ = std::move(lastKey_);
        break;
      default:
        break;
    }
    if (!inWord || c == '"') lastStructure_ = c;
    if (c != '"') settle();
  }

  std::size_t depth() const { return objects_.size(); }

  void beginString() {
    inString_ = true;
    escape_ = false;
    quote_ = text_.size() - 1;
    // A key: in an object, after its opening brace or a comma.
    isKey_ =
        !objects_.empty() && objects_.back() && (lastStructure_ == '{' || lastStructure_ == ',');
  }

  void endString() {
    inString_ = false;
    lastWasWord_ = false;
    lastStructure_ = '"';
    if (isKey_ && depth() == 1) {
      const std::size_t length = text_.size() - quote_ - 2;
      lastKey_ = length <= longestStreamedKey ? text_.substr(quote_ + 1, length) : std::string();
    }
    settle();
  }

  void checkStringLength() {
    if (text_.size() - quote_ - 1 > limits_.longestText) cutString();
  }

  // The string read so far becomes null, or the empty key; the rest of it is skipped.
  void cutString() {
    text_.resize(quote_);
    text_ += isKey_ ? "\"\"" : "null";
    ++cut_;
    inString_ = false;
    lastWasWord_ = false;
    lastStructure_ = '"';
    if (isKey_ && depth() == 1) lastKey_.clear();
    skipping_ = true;
    skippedEscape_ = escape_;
    escape_ = false;
    settle();
  }

  void beginElement() {
    holding_ = true;
    elementStart_ = text_.size();
    elements_.push_back({});
  }

  // The element's text leaves the parser's: it is read with the others of its piece, and the
  // number 0 stands in for it. One too large to take out stays for the parser.
  void endElement() {
    holding_ = false;
    TakenElement& element = elements_.back();
    if (text_.size() - elementStart_ <= longestTakenOutElement) {
      element.takenOut = true;
      element.text = text_.substr(elementStart_);
      text_.resize(elementStart_);
      text_ += '0';
      unread_.push_back(&element);
    }
    settle();
  }

  // What the parser may read now: everything up to what is still held, a string not yet
  // known to be short enough or an element not yet taken out.
  void settle() {
    std::size_t end = text_.size();
    if (inString_) end = std::min(end, quote_);
    if (holding_) {
      if (text_.size() - elementStart_ > longestTakenOutElement) {
        // Too large to take out: the parser reads it in place.
        holding_ = false;
      } else {
        end = std::min(end, elementStart_);
      }
    }
    safeEnd_ = std::max(safeEnd_, end);
    // Nothing unsettled is ever given to the parser.
    assert(!inString_ || safeEnd_ <= quote_);
    assert(!holding_ || safeEnd_ <= elementStart_);
  }

  void readTakenElements() {
    if (unread_.empty()) return;
    tbb::parallel_for(tbb::blocked_range<std::size_t>(0, unread_.size(), 16),
                      [&](const auto& range) {
                        for (std::size_t i = range.begin(); i != range.end(); ++i) {
                          TakenElement& element = *unread_[i];
                          readElement(element);
                          element.text = std::string();
                          if (!element.value || element.damaged) continue;
                          element.size = sizeOf(*element.value);
                          if (element.size.treeBytes() > limits_.largestValue) {
                            element.value = Json();
                            element.dropped = true;
                          }
                        }
                      });
    unread_.clear();
  }

  // An element is read as a text of its own, but it is one part of the file: what the parser
  // takes only at a text's ends is no JSON inside a list. A byte order mark is refused; a zero
  // byte, which the parser reads as the end of the text, is the mark of damaged storage (a
  // zeroed block) and costs only its element.
  static void readElement(TakenElement& element) {
    const std::string_view text = element.text;
    if (text.starts_with(byteOrderMark)) return;
    if (text.find('\0') != std::string_view::npos) {
      element.value = Json();
      element.damaged = true;
      return;
    }
    element.value = parseJsonDocument(text);
  }

  const JsonTextSource& source_;
  const JsonStreamLimits& limits_;
  Streams streams_;
  std::vector<char> raw_;
  std::size_t rawPosition_ = 0;
  std::size_t rawEnd_ = 0;
  bool rawEnded_ = false;
  bool sourceFilledPiece_ = false;  // the last read filled the piece: the text goes on

  std::string text_;
  std::size_t position_ = 0;  // the parser's next character
  std::size_t safeEnd_ = 0;   // the parser may read up to here
  bool finished_ = false;

  std::vector<bool> objects_;  // the open containers, innermost last: whether an object
  char lastStructure_ = 0;     // the last character of the structure: {[,: or " after a string
  bool begun_ = false;         // the first token's character came
  bool spaced_ = false;        // whitespace came since the last token's character
  bool lastWasWord_ = false;   // that character belonged to a number or a literal
  std::size_t numberRun_ = 0;

  bool inString_ = false;
  bool escape_ = false;
  bool isKey_ = false;
  std::size_t quote_ = 0;  // where the string being read opens
  bool skipping_ = false;
  bool skippedEscape_ = false;

  std::string lastKey_;    // the last key of the top-level object
  std::string memberKey_;  // the key of the member whose value comes
  std::deque<bool> arrayDecisions_;
  bool streamedArray_ = false;
  bool holding_ = false;
  std::size_t elementStart_ = 0;
  std::deque<TakenElement> elements_;  // stable: the unread ones are pointed at
  std::vector<TakenElement*> unread_;

  std::int64_t replaced_ = 0;
  std::int64_t cut_ = 0;
  bool overlongNumber_ = false;
  std::error_code readError_;
};

// The parser's view of the filtered text, as an input iterator.
class FilteredIterator {
 public:
  using iterator_category = std::input_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = char;

  FilteredIterator() = default;
  explicit FilteredIterator(FilteredText* text) : text_(text) {}

  char operator*() const { return text_->current(); }
  FilteredIterator& operator++() {
    text_->advance();
    return *this;
  }
  // Only ever compared with the end, as the parser does.
  bool operator==(const FilteredIterator& other) const {
    const bool thisEnded = text_ == nullptr || text_->atEnd();
    const bool otherEnded = other.text_ == nullptr || other.text_->atEnd();
    return thisEnded == otherEnded;
  }

 private:
  FilteredText* text_ = nullptr;
};

class ValueBuilder {
 public:
  explicit ValueBuilder(std::size_t budget) : budget_(budget) {}

  // Adds a scalar or opens a container; true when the value is complete.
  bool add(Json value, std::size_t textBytes = 0) {
    const bool container = value.is_object() || value.is_array();
    count(1, textBytes, 0);
    if (dropped_) {
      if (container) ++skippedDepth_;
      return !container && skippedDepth_ == 0;
    }
    Json* placed = place(std::move(value));
    if (container) {
      open_.push_back(placed);
      return false;
    }
    return open_.empty();
  }
  // Closes the innermost container; true when the value is complete.
  bool close() {
    if (dropped_) return --skippedDepth_ == 0;
    open_.pop_back();
    return open_.empty();
  }
  // The key of the member that comes next in the innermost object.
  void key(std::string name) {
    count(0, 0, name.size());
    if (!dropped_) key_ = std::move(name);
  }

  bool dropped() const { return dropped_; }
  Json take() { return dropped_ ? Json() : std::move(root_); }
  JsonValueSize size() const { return size_; }

 private:
  Json* place(Json value) {
    if (open_.empty()) {
      root_ = std::move(value);
      return &root_;
    }
    Json& parent = *open_.back();
    if (parent.is_array()) {
      auto& elements = parent.get_ref<Json::array_t&>();
      elements.push_back(std::move(value));
      return &elements.back();
    }
    // The last of repeated keys wins, as with the reference parser.
    Json& slot = parent[key_];
    slot = std::move(value);
    return &slot;
  }

  void count(std::size_t values, std::size_t textBytes, std::size_t keyBytes) {
    size_.values += values;
    size_.textBytes += textBytes;
    size_.keyBytes += keyBytes;
    if (!dropped_ && size_.treeBytes() > budget_) {
      dropped_ = true;
      skippedDepth_ = open_.size();
      open_.clear();
      root_ = Json();
    }
  }

  std::size_t budget_;
  Json root_;
  std::vector<Json*> open_;
  std::string key_;
  JsonValueSize size_;
  bool dropped_ = false;
  std::size_t skippedDepth_ = 0;  // the containers of a dropped value still open
};

// The parser's events, turned into the visitor's members and elements.
class ObjectEvents {
 public:
  using Number = Json::number_integer_t;
  using Unsigned = Json::number_unsigned_t;
  using Float = Json::number_float_t;

  ObjectEvents(FilteredText& text, JsonObjectVisitor& visitor, const JsonStreamLimits& limits)
      : text_(text), visitor_(visitor), limits_(limits) {}

  bool null() { return value(Json()); }
  bool boolean(bool v) { return value(Json(v)); }
  bool number_integer(Number v) { return value(Json(v)); }
  bool number_unsigned(Unsigned v) { return value(Json(v)); }
  bool number_float(Float v, const std::string&) { return value(Json(v)); }
  bool binary(Json::binary_t&) { return false; }  // not in JSON text
  bool string(std::string& v) {
    const std::size_t bytes = v.size();
    return value(Json(std::move(v)), bytes);
  }

  bool key(std::string& k) {
    if (builder_) {
      builder_->key(std::move(k));
    } else {
      memberKey_ = std::move(k);
    }
    return true;
  }

  bool start_object(std::size_t) { return open(Json::object()); }
  bool start_array(std::size_t) { return open(Json::array()); }
  bool end_object() { return close(); }
  bool end_array() { return close(); }

  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) {
    return false;
  }

  bool notAnObject() const { return notAnObject_; }
  bool stopped() const { return stopped_; }
  std::int64_t dropped() const { return dropped_; }
  std::int64_t damaged() const { return damaged_; }

 private:
  enum class Place { outside, topLevel, streamedArray };

  bool value(Json scalar, std::size_t textBytes = 0) {
    if (place_ == Place::outside) return noObject();
    if (!builder_ && place_ == Place::streamedArray && takenOut_) {
      // The number that stands for an element read on its own.
      std::optional<TakenElement> element = text_.takeElement();
      if (!element) return noObject();
      if (element->takenOut) {
        if (!element->value) return noObject();
        if (element->dropped) ++dropped_;
        if (element->damaged) {
          ++damaged_;
          return keepGoing(visitor_.damagedElement(memberKey_));
        }
        return keepGoing(visitor_.element(memberKey_, std::move(*element->value), element->size));
      }
    }
    if (!builder_) builder_.emplace(limits_.largestValue);
    if (!builder_->add(std::move(scalar), textBytes)) return true;
    return finishValue();
  }

  bool open(Json container) {
    if (place_ == Place::outside) {
      if (!container.is_object()) return noObject();
      place_ = Place::topLevel;
      return true;
    }
    if (!builder_ && place_ == Place::topLevel && container.is_array()) {
      const std::optional<bool> decision = text_.takeArrayDecision();
      if (!decision) return noObject();
      takenOut_ = *decision;
      if (visitor_.streams(memberKey_)) {
        place_ = Place::streamedArray;
        return keepGoing(visitor_.arrayBegins(memberKey_));
      }
      // The scan took out the elements of an array the visitor wants whole: not reached, as
      // the scan asks the visitor too.
      assert(!takenOut_);
      if (takenOut_) return noObject();
    }
    if (!builder_ && place_ == Place::streamedArray && takenOut_) {
      // An element too large to take out, read in place.
      const std::optional<TakenElement> element = text_.takeElement();
      if (!element || element->takenOut) return noObject();
    }
    if (!builder_) builder_.emplace(limits_.largestValue);
    builder_->add(std::move(container));
    return true;
  }

  bool close() {
    if (builder_) {
      if (!builder_->close()) return true;
      return finishValue();
    }
    if (place_ == Place::streamedArray) {
      place_ = Place::topLevel;
      return true;
    }
    place_ = Place::outside;  // the top-level object ends
    return true;
  }

  bool finishValue() {
    ValueBuilder& built = *builder_;
    if (built.dropped()) ++dropped_;
    const JsonValueSize size = built.size();
    Json taken = built.take();
    builder_.reset();
    if (place_ == Place::streamedArray)
      return keepGoing(visitor_.element(memberKey_, std::move(taken), size));
    return keepGoing(visitor_.member(std::move(memberKey_), std::move(taken), size));
  }

  bool keepGoing(bool answer) {
    if (!answer) stopped_ = true;
    return answer;
  }

  bool noObject() {
    notAnObject_ = true;
    return false;
  }

  FilteredText& text_;
  JsonObjectVisitor& visitor_;
  const JsonStreamLimits& limits_;
  Place place_ = Place::outside;
  bool takenOut_ = false;  // the streamed array's elements were taken out of the text
  std::string memberKey_;
  std::optional<ValueBuilder> builder_;
  std::int64_t dropped_ = 0;
  std::int64_t damaged_ = 0;
  bool notAnObject_ = false;
  bool stopped_ = false;
};

}  // namespace

JsonTextSource jsonTextSource(std::string_view text) {
  return [text, offset = std::size_t{0}](
             char* into, std::size_t room) mutable -> std::expected<std::size_t, std::error_code> {
    const std::size_t n = std::min(room, text.size() - offset);
    std::memcpy(into, text.data() + offset, n);
    offset += n;
    return n;
  };
}

std::expected<JsonStreamReport, JsonStreamError> readJsonObject(const JsonTextSource& source,
                                                                JsonObjectVisitor& visitor,
                                                                const JsonStreamLimits& limits) {
  FilteredText text(source, limits, [&](std::string_view key) { return visitor.streams(key); });
  ObjectEvents events(text, visitor, limits);
  // Not strict: the parser stops at the end of the top level, and what follows is looked at
  // here.
  const bool parsed = Json::sax_parse(FilteredIterator(&text), FilteredIterator(), &events,
                                      nlohmann::detail::input_format_t::json, /*strict=*/false);
  const bool complete = parsed && !events.notAnObject() && !text.overlongNumber();
  const bool followed = complete && !events.stopped() && text.followedByText();
  if (text.readError())
    return std::unexpected(JsonStreamError{JsonStreamError::Kind::readFailed, text.readError()});
  if (events.stopped()) return std::unexpected(JsonStreamError{JsonStreamError::Kind::stopped, {}});
  if (!complete) return std::unexpected(JsonStreamError{JsonStreamError::Kind::notAnObject, {}});
  return JsonStreamReport{.replacedInvalidText = text.replaced(),
                          .droppedValues = text.cut() + events.dropped(),
                          .damagedElements = events.damaged(),
                          .ignoredTrailingText = followed};
}

}  // namespace quorvale
