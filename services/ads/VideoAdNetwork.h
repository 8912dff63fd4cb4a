#pragma once

#include <functional>
#include <string_view>

namespace services {

// How a video ad ended.
enum class ShowResult { Failed, Skipped, Finished };

// A video ad network: placements (by id) that are ready or not, and a show
// whose result comes back on the main thread in a later frame.
class VideoAdNetwork {
 public:
  using ResultCallback = std::function<void(ShowResult)>;

  virtual ~VideoAdNetwork() = default;
  virtual bool IsReady(std::string_view placementId) = 0;
  // Shows the placement; `onResult` (which may be empty) hears how it ended,
  // failed at once when the placement is not ready.
  virtual void Show(std::string_view placementId, ResultCallback onResult) = 0;
};

}  // namespace services
