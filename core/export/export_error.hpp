#pragma once

#include <exception>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <variant>
#include <vector>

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
  // The destination is a file that must stay as it is: an open project or a file the project
  // reads. Refused before anything is rendered.
  struct DestinationInUse {
    enum class Use { openProject, photo, soundtrack, watermark };
    Use use = Use::openProject;
    std::string fileName;
    bool operator==(const DestinationInUse&) const = default;
  };
  // The file system ran out of space, before the export began (it would not fit) or while it
  // was written.
  struct DiskFull {
    std::string folderName;
    bool operator==(const DiskFull&) const = default;
  };
  // The soundtrack file can't be read; the reason is the reader's sentence.
  struct UnreadableSoundtrack {
    std::string fileName;
    std::string reason;
    bool operator==(const UnreadableSoundtrack&) const = default;
  };
  // Photos that were read when the export began could not be read while it ran, so frames
  // would show placeholders in their place. Named in the order they failed.
  struct PhotosBecameUnreadable {
    std::vector<std::string> fileNames;
    bool operator==(const PhotosBecameUnreadable&) const = default;
  };

  std::variant<UnsupportedCodecForContainer, WriterFailed, CannotCreateOutput, EmptyTimeline,
               DestinationInUse, DiskFull, UnreadableSoundtrack, PhotosBecameUnreadable>
      value = EmptyTimeline{};

  static ExportError unsupportedCodecForContainer(VideoCodec codec, ExportContainer container) {
    return {UnsupportedCodecForContainer{codec, container}};
  }
  static ExportError writerFailed(std::string text) { return {WriterFailed{std::move(text)}}; }
  static ExportError cannotCreateOutput(std::string text) {
    return {CannotCreateOutput{std::move(text)}};
  }
  static ExportError emptyTimeline() { return {EmptyTimeline{}}; }
  static ExportError destinationInUse(DestinationInUse::Use use, std::string fileName) {
    return {DestinationInUse{use, std::move(fileName)}};
  }
  static ExportError diskFull(std::string folderName) { return {DiskFull{std::move(folderName)}}; }
  static ExportError unreadableSoundtrack(std::string fileName, std::string reason) {
    return {UnreadableSoundtrack{std::move(fileName), std::move(reason)}};
  }
  static ExportError photosBecameUnreadable(std::vector<std::string> fileNames) {
    return {PhotosBecameUnreadable{std::move(fileNames)}};
  }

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

// The error of a failed write as the export's: `diskFull` naming `folder` when the file system
// had no space left, else `writerFailed` with `text`.
ExportError writeFailure(const std::error_code& error, const std::filesystem::path& folder,
                         std::string text);

// A library's description as the sentence an export message ends with: a full stop added when
// it has none, `fallback` when it is empty.
std::string descriptionSentence(std::string text, std::string_view fallback);

// What a thrown error says as such a sentence: "Out of memory." when no memory was to be had,
// else its own description, `fallback` when it has none.
std::string thrownDescription(const std::exception& error, std::string_view fallback);

}  // namespace quorvale
