#pragma once

// Where an export's pictures come from. The exporter asks for each frame's picture by its
// recipe; the frame renderer is the real source, tests use synthetic ones.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <stop_token>
#include <string>
#include <vector>

#include "core/base/pixel_image.hpp"
#include "core/base/pixel_size.hpp"
#include "core/model/project.hpp"
#include "core/timeline/frame_recipe.hpp"

namespace quorvale {

// The pictures of one export of one project version. `advance` and `cancelPrefetch` come from
// one thread, in frame order; `render` from as many threads at once as `concurrentRenders`
// says, in frame order when that is 1.
class FrameSource {
 public:
  virtual ~FrameSource() = default;

  // The picture of `recipe`: `size` exactly, opaque. May return an empty picture only when
  // `stop` was requested; the export then ends as cancelled.
  virtual PixelImage render(const FrameRecipe& recipe, PixelSize size, std::stop_token stop) = 0;

  // Called with each frame number before its recipe is made, in increasing order, and
  // without waiting: a source that decodes photos ahead (the export's prefetcher) starts
  // the decodes the coming frames need here.
  virtual void advance(std::int64_t /*frame*/) {}
  // The frame loop has ended, finished, failed or cancelled: stop decoding ahead.
  virtual void cancelPrefetch() {}
  // Every frame before `frame` that the export shows has its picture: what only those frames
  // needed may go. From any thread; a frame below one already given changes nothing.
  virtual void framesDoneBefore(std::int64_t /*frame*/) {}
  // How many frames the source can render at the same time, each on a thread of its own.
  virtual std::size_t concurrentRenders() const { return 1; }
  // The file names of photos that could be read when the source was made but that a frame
  // rendered since could no longer read, each once, in the order they failed. An export with
  // any fails rather than finish with placeholders nobody was warned of.
  virtual std::vector<std::string> vanishedPhotos() const { return {}; }
};

// Makes the frame source of one export: the project as it is exported and the output size.
using FrameSourceMaker =
    std::function<std::unique_ptr<FrameSource>(const Project& project, PixelSize outputSize)>;

}  // namespace quorvale
