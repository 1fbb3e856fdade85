#pragma once

// Reading a JSON text whose top level is an object without ever holding the whole text or the
// whole tree: the text is pulled in pieces, every top-level member is built as a tree of its
// own and handed over, and the elements of the arrays under chosen top-level keys are handed
// over one at a time. What is accepted, and how, is the reference parser's (numbers beyond 64
// bits, deep nesting, the last of repeated keys winning), with repairs on the way, each
// counted: a byte sequence that isn't UTF-8 reads as U+FFFD; text or a value too large for the
// limits reads as null, so that no hostile file makes the reading take unbounded memory; an
// element of a streamed array with a zero byte in it is handed over as damaged, not read; and
// what follows the top-level object is left unread.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <string>
#include <string_view>
#include <system_error>

#include "core/base/json.hpp"

namespace quorvale {

// Pulls the next bytes of the text into `into` (at most `room`); 0 at the end.
using JsonTextSource =
    std::function<std::expected<std::size_t, std::error_code>(char* into, std::size_t room)>;

// The bytes of `text`, which must outlive the source.
JsonTextSource jsonTextSource(std::string_view text);

struct JsonStreamLimits {
  // A longer text is dropped: a value reads as null, a key as the empty key.
  std::size_t longestText = std::size_t{1} << 20;
  // A number written with more characters isn't read: the text is not taken for JSON.
  std::size_t longestNumber = 4096;
  // A member or element whose tree would take more memory reads as null.
  std::size_t largestValue = std::size_t{16} << 20;
};

// How large a value that was read is: the number of JSON values in its tree, the bytes of its
// texts and those of its keys. A tree takes about `treeBytes()` of memory; the values read from
// it keep about its texts.
struct JsonValueSize {
  std::size_t values = 0;
  std::size_t textBytes = 0;
  std::size_t keyBytes = 0;

  std::size_t treeBytes() const { return values * 64 + textBytes + keyBytes; }
  bool operator==(const JsonValueSize&) const = default;
};

// Told about the top-level object as it is read. Each call may answer false to stop the
// reading.
class JsonObjectVisitor {
 public:
  virtual ~JsonObjectVisitor() = default;
  // Whether an array under the top-level `key` is handed over element by element.
  virtual bool streams(std::string_view key) const = 0;
  // A top-level member, in the text's order: also a streamed key whose value is no array.
  virtual bool member(std::string key, Json value, JsonValueSize size) = 0;
  // The array of a streamed key begins; it replaces what the key held before.
  virtual bool arrayBegins(std::string_view key) = 0;
  virtual bool element(std::string_view key, Json value, JsonValueSize size) = 0;
  // In place of `element`: one with a zero byte in it (the parser would end the text there),
  // the mark of damaged storage; how many entries it held is not known.
  virtual bool damagedElement(std::string_view key) = 0;
};

struct JsonStreamReport {
  // Byte sequences that weren't UTF-8, each read as U+FFFD.
  std::int64_t replacedInvalidText = 0;
  // Texts and values beyond the limits, read as null.
  std::int64_t droppedValues = 0;
  // Elements of streamed arrays with a zero byte in them, handed over as damaged.
  std::int64_t damagedElements = 0;
  // Something other than whitespace followed the top-level object; it was not read.
  bool ignoredTrailingText = false;

  bool operator==(const JsonStreamReport&) const = default;
};

struct JsonStreamError {
  enum class Kind {
    notAnObject,  // not JSON, or JSON whose top level is not an object
    stopped,      // the visitor answered false
    readFailed,   // the source failed with `error`
  };
  Kind kind = Kind::notAnObject;
  std::error_code error;

  bool operator==(const JsonStreamError&) const = default;
};

std::expected<JsonStreamReport, JsonStreamError> readJsonObject(
    const JsonTextSource& source, JsonObjectVisitor& visitor, const JsonStreamLimits& limits = {});

}  // namespace quorvale
