#pragma once

#include <exception>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <variant>

#include "core/base/export_formats.hpp"

namespace quorvale {

// Why an export failed, with the message and the suggestion the export sheet shows. A
// cancelled export is not an error of this kind: the exporters report cancellation apart.
struct ExportError {
  // The chosen codec can't be stored in the chosen container.
  struct UnsupportedCodecForContainer {
    VideoCodec codec = VideoCodec::h264;
    ExportContainer container = ExportContainer::mp4;
    bool operator==(const UnsupportedCodecForContainer&) const = default;
  };
  // The movie writer, an encoder, the frame or soundtrack pipeline or an image writer failed;
  // the text says how.
  struct WriterFailed {
    std::string text;
    bool operator==(const WriterFailed&) const = default;
  };
  // The staging folder, the output file or the file at the destination can't be created; the
  // text says why and brings its own full stop.
  struct CannotCreateOutput {
    std::string text;
    bool operator==(const CannotCreateOutput&) const = default;
  };
  // There is nothing to export.
  struct EmptyTimeline {
    bool operator==(const EmptyTimeline&) const = default;
  };

  std::variant<UnsupportedCodecForContainer, WriterFailed, CannotCreateOutput, EmptyTimeline>
      value = EmptyTimeline{};

  static ExportError unsupportedCodecForContainer(VideoCodec codec, ExportContainer container) {
    return {UnsupportedCodecForContainer{codec, container}};
  }
  static ExportError writerFailed(std::string text) { return {WriterFailed{std::move(text)}}; }
  static ExportError cannotCreateOutput(std::string text) {
    return {CannotCreateOutput{std::move(text)}};
  }
  static ExportError emptyTimeline() { return {EmptyTimeline{}}; }

  template <class Case>
  bool is() const {
    return std::holds_alternative<Case>(value);
  }

  // The message, e.g. "The export failed: Couldn't write audio."
  std::string errorDescription() const;
  // What the user could try.
  std::string_view recoverySuggestion() const;

  // By case and values.
  bool operator==(const ExportError&) const = default;
};

// The system's description of a failed file operation as a sentence that names the item in
// curly quotes: "Permission denied (“Exports”)." It ends in a full stop, as the texts of
// `ExportError` do.
std::string fileErrorDescription(const std::error_code& error, const std::filesystem::path& item);

// A library's description as the sentence an export message ends with: a full stop added when
// it has none, `fallback` when it is empty.
std::string descriptionSentence(std::string text, std::string_view fallback);

// What a thrown error says as such a sentence: "Out of memory." when no memory was to be had,
// else its own description, `fallback` when it has none.
std::string thrownDescription(const std::exception& error, std::string_view fallback);

}  // namespace quorvale
