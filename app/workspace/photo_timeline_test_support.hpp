#pragma once

// Timelines over real photos on disk, for the tests that export or decode what they show. The
// photo files' header brings the image libraries' headers, which must come before Qt's: a test
// that includes this includes "core/platform/images/image_test_files.hpp" first.

#include <cstdint>
#include <filesystem>
#include <string>

#include "core/model/project.hpp"
#include "core/platform/images/image_test_files.hpp"
#include "core/timeline/clip_ops_fixture.hpp"

namespace quorvale::app::testing {

// A timeline of `count` clips of `frames` frames each over real 64 × 48 JPEGs written into
// `folder`, on a 160 × 90 sequence: small enough to export in a test.
inline Project photoTimeline(const fixtures::ScratchFolder& folder, std::uint32_t count,
                             std::int64_t frames = 3) {
  Project project = quorvale::testing_support::timeline(count, frames);
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::filesystem::path photo = folder / ("photo" + std::to_string(i) + ".jpg");
    fixtures::writeTestImage(photo, 64, 48, ".jpg");
    project.assets.modify(i, [&](MediaAsset& asset) {
      asset.path = photo.string();
      asset.pixelWidth = 64;
      asset.pixelHeight = 48;
    });
  }
  project.sequence.setSize({160, 90});
  return project;
}

}  // namespace quorvale::app::testing
