#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include "services/http/HttpClient.h"

namespace engine {
class Log;
}

namespace services {

// Posts lines of text to an HTTP endpoint from a thread of its own, in
// batches (one line each, "application/x-ndjson"). The game only queues:
// Post never waits on the network. A post that fails is tried again later,
// waiting longer each time (1 s doubling to a minute), and its failure is
// logged once until a post succeeds again; an endpoint that refuses a batch
// (a 4xx answer) drops it with an error line. At most kMaxQueuedLines wait;
// beyond that the oldest go. Lines still waiting when the poster goes are
// not sent (the analytics file keeps every line anyway).
class HttpLinePoster {
 public:
  static constexpr size_t kMaxQueuedLines = 10000;
  static constexpr size_t kMaxLinesPerPost = 100;

  // `log` is borrowed and must outlive the poster.
  HttpLinePoster(HttpUrl url, std::string endpointName, double timeoutSeconds, engine::Log& log);
  // Ends a post in progress at once and joins the thread.
  ~HttpLinePoster();
  HttpLinePoster(const HttpLinePoster&) = delete;
  HttpLinePoster& operator=(const HttpLinePoster&) = delete;

  // A line without its newline.
  void Post(std::string line);

  struct Counts {
    size_t postedLines = 0;
    size_t droppedLines = 0;  // refused by the endpoint or pushed out of a full queue
    size_t failedPosts = 0;   // tried again later
    size_t queuedLines = 0;
  };
  Counts GetCounts() const;

 private:
  void Run();

  const HttpUrl url_;
  const std::string endpointName_;
  const double timeoutSeconds_;
  engine::Log& log_;  // borrowed

  mutable std::mutex mutex_;  // guards the fields below
  std::condition_variable wake_;
  std::deque<std::string> queue_;
  Counts counts_;
  bool stopping_ = false;

  HttpCancel cancel_;
  std::thread thread_;  // last: it starts once everything above exists
};

}  // namespace services
