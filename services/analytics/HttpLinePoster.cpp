/*
 * Posts queued text lines to one URL from a thread of its own, so callers of Post do not wait for
 * the network. Run takes a batch from the front of the queue, sends it with the mutex released,
 * and then removes it or waits and tries again. The queue, the counts and the stop flag are shared
 * under that mutex. Log calls are made outside it, from the posting thread as well as from callers
 * of Post.
 */
#include "services/analytics/HttpLinePoster.h"

#include <algorithm>
#include <chrono>

#include "engine/Log.h"

namespace services {

namespace {
constexpr double kFirstRetrySeconds = 1.0;
// The waits double from the first to this cap: 1, 2, 4, 8, 16, 32, then 60 seconds each time.
constexpr double kLongestRetrySeconds = 60.0;
}  // namespace

HttpLinePoster::HttpLinePoster(HttpUrl url, std::string endpointName, double timeoutSeconds, engine::Log& log)
    : url_(std::move(url)),
      endpointName_(std::move(endpointName)),
      timeoutSeconds_(timeoutSeconds),
      log_(log),
      thread_([this] { Run(); }) {}

// The flag is set before the cancel, so Run finds it when a request under way returns. Lines still
// queued are not posted.
HttpLinePoster::~HttpLinePoster() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  cancel_.Raise();
  wake_.notify_all();
  thread_.join();
}

void HttpLinePoster::Post(std::string line) {
  bool reportDrop = false;
  {
    std::lock_guard lock(mutex_);
    if (queue_.size() >= kMaxQueuedLines) {
      queue_.pop_front();
      // The count never goes back down, so a queue that stays full logs this at most once.
      reportDrop = counts_.droppedLines++ == 0;
    }
    queue_.push_back(std::move(line));
    counts_.queuedLines = queue_.size();
  }
  if (reportDrop) {
    log_.Error("analytics: more than " + std::to_string(kMaxQueuedLines) + " lines wait for " + endpointName_ +
               "; the oldest are no longer posted");
  }
  wake_.notify_one();
}

HttpLinePoster::Counts HttpLinePoster::GetCounts() const {
  std::lock_guard lock(mutex_);
  return counts_;
}

void HttpLinePoster::Run() {
  double retrySeconds = kFirstRetrySeconds;
  bool failing = false;
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    if (stopping_) return;
    const size_t count = std::min(queue_.size(), kMaxLinesPerPost);
    HttpRequest request;
    request.method = "POST";
    request.url = url_;
    request.contentType = "application/x-ndjson";
    request.timeoutSeconds = timeoutSeconds_;
    request.maxResponseBytes = 64u << 10;
    for (size_t i = 0; i < count; ++i) {
      request.body += queue_[i];
      // Every line ends in a newline, the last one too: "a" and "b" are sent as "a\nb\n".
      request.body += '\n';
    }
    lock.unlock();
    std::string error;
    const std::optional<HttpResponse> response = SendHttpRequest(request, &error, &cancel_);
    lock.lock();
    if (stopping_) return;
    const bool accepted = response && response->status >= 200 && response->status < 300;
    // A 4xx batch is given up, since keeping it at the front would hold back the lines behind it.
    // Other statuses, and no response at all, lead to a retry.
    const bool refused = response && response->status >= 400 && response->status < 500;
    if (accepted || refused) {
      // The lines sent are still the oldest: only Post adds, at the back,
      // and a full queue drops from the front, so fewer may remain.
      const size_t done = std::min(count, queue_.size());
      queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(done));
      counts_.queuedLines = queue_.size();
      (accepted ? counts_.postedLines : counts_.droppedLines) += done;
      retrySeconds = kFirstRetrySeconds;
      lock.unlock();
      if (refused) {
        log_.Error("analytics: " + endpointName_ + " refused " + std::to_string(done) + " lines (status " +
                   std::to_string(response->status) + "); they are not posted again");
      } else if (failing) {
        log_.Info("analytics: posting to " + endpointName_ + " works again");
      }
      failing = false;
      lock.lock();
      continue;
    }
    ++counts_.failedPosts;
    // Only the first failure in a row is logged; the flag also lets the next accepted post report
    // the recovery.
    if (!failing) {
      const std::string why = response ? "status " + std::to_string(response->status) : error;
      lock.unlock();
      log_.Error("analytics: cannot post to " + endpointName_ + " (" + why + "); the lines wait and are tried again");
      lock.lock();
      failing = true;
    }
    // Waits on the stop flag alone, so a new line from Post does not cut the delay short, while
    // the destructor does.
    wake_.wait_for(lock, std::chrono::duration<double>(retrySeconds), [this] { return stopping_; });
    if (stopping_) return;
    retrySeconds = std::min(retrySeconds * 2.0, kLongestRetrySeconds);
  }
}

}  // namespace services
