#include "services/http/HttpClient.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "tests/support/TestHttpServer.h"

namespace services {
namespace {

using testing_support::ReceivedRequest;
using testing_support::TestHttpServer;

TEST(HttpClient, ParsesPlainHttpAddressesAndRefusesEverythingElse) {
  struct Case {
    const char* text;
    bool ok;
    const char* host;
    uint16_t port;
    const char* target;
  };
  const Case cases[] = {
      {"http://example.org", true, "example.org", 80, "/"},
      {"http://127.0.0.1:8080/events", true, "127.0.0.1", 8080, "/events"},
      {"HTTP://Example.org/a/b?x=1&y=2", true, "Example.org", 80, "/a/b?x=1&y=2"},
      {"http://host?only=query", true, "host", 80, "/?only=query"},
      {"http://[::1]:9000/x", true, "::1", 9000, "/x"},
      {"https://example.org/", false, "", 0, ""},
      {"ftp://example.org/", false, "", 0, ""},
      {"http://", false, "", 0, ""},
      {"http://:80/", false, "", 0, ""},
      {"http://host:/", false, "", 0, ""},
      {"http://host:0/", false, "", 0, ""},
      {"http://host:65536/", false, "", 0, ""},
      {"http://host:8o/", false, "", 0, ""},
      {"http://user:secret@host/", false, "", 0, ""},
      {"http://host/a b", false, "", 0, ""},
      {"http://host/a\r\nX-Evil: 1", false, "", 0, ""},
      {"http://host/page#part", false, "", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string error;
    const std::optional<HttpUrl> url = ParseHttpUrl(c.text, &error);
    ASSERT_EQ(url.has_value(), c.ok);
    if (!c.ok) {
      EXPECT_FALSE(error.empty());
      continue;
    }
    EXPECT_EQ(url->host, c.host);
    EXPECT_EQ(url->port, c.port);
    EXPECT_EQ(url->target, c.target);
  }
}

HttpRequest Get(const TestHttpServer& server, const std::string& target = "/") {
  HttpRequest request;
  request.url = *ParseHttpUrl(server.Url(target));
  request.timeoutSeconds = 10.0;
  return request;
}

TEST(HttpClient, ReadsAnswersByLengthByChunksAndToTheEnd) {
  struct Case {
    const char* name;
    std::string answer;
    int status;
    std::string body;
  };
  const Case cases[] = {
      {"length", TestHttpServer::Response(200, "{\"OnlineModeActive\":true}"), 200, "{\"OnlineModeActive\":true}"},
      {"chunks", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n4\r\nWiki\r\n6;x=y\r\npedia \r\nD\r\nin\r\n\r\nchunks.\r\n0\r\n\r\n",
       200, "Wikipedia in\r\n\r\nchunks."},
      {"to the end", "HTTP/1.0 404 Not Found\r\nServer: x\r\n\r\nnothing here", 404, "nothing here"},
      {"empty", "HTTP/1.1 204 No Content\r\n\r\n", 204, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestHttpServer server([&](const ReceivedRequest&) { return c.answer; });
    std::string error;
    const std::optional<HttpResponse> response = SendHttpRequest(Get(server, "/settings.json?v=2"), &error);
    ASSERT_TRUE(response) << error;
    EXPECT_EQ(response->status, c.status);
    EXPECT_EQ(response->body, c.body);
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(server.Requests()[0].method, "GET");
    EXPECT_EQ(server.Requests()[0].target, "/settings.json?v=2");
    EXPECT_NE(server.Requests()[0].head.find("\r\nHost: 127.0.0.1:" + std::to_string(server.Port())), std::string::npos);
  }
}

TEST(HttpClient, PostsItsBodyWithItsLengthAndType) {
  TestHttpServer server([](const ReceivedRequest&) { return TestHttpServer::Response(202, ""); });
  HttpRequest request = Get(server, "/events");
  request.method = "POST";
  request.contentType = "application/x-ndjson";
  request.body = "{\"a\":1}\n{\"b\":2}\n";
  const std::optional<HttpResponse> response = SendHttpRequest(request);
  ASSERT_TRUE(response);
  EXPECT_EQ(response->status, 202);
  const ReceivedRequest got = server.Requests().at(0);
  EXPECT_EQ(got.method, "POST");
  EXPECT_EQ(got.body, request.body);
  EXPECT_NE(got.head.find("Content-Type: application/x-ndjson"), std::string::npos);
}

TEST(HttpClient, RefusesBrokenTooLargeAndCutShortAnswers) {
  struct Case {
    const char* name;
    std::string answer;
  };
  const Case cases[] = {
      {"not http", "SSH-2.0-OpenSSH\r\n\r\n"},
      {"no status", "HTTP/1.1 OK\r\n\r\n"},
      {"broken header", "HTTP/1.1 200 OK\r\nno colon here\r\n\r\n"},
      {"broken length", "HTTP/1.1 200 OK\r\nContent-Length: 12x\r\n\r\n"},
      {"two lengths", "HTTP/1.1 200 OK\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\nab"},
      {"cut short", "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nonly a bit"},
      {"broken chunk", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\nabc\r\n0\r\n\r\n"},
      {"huge chunk", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nffffffffffffffff\r\nabc"},
      {"too large", TestHttpServer::Response(200, std::string(5000, 'x'))},
      {"endless head", "HTTP/1.1 200 OK\r\n" + std::string(40000, 'h')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestHttpServer server([&](const ReceivedRequest&) { return c.answer; });
    HttpRequest request = Get(server);
    request.maxResponseBytes = 4096 + 64 * 1024 * (c.answer.size() > 30000);
    std::string error;
    EXPECT_FALSE(SendHttpRequest(request, &error));
    EXPECT_FALSE(error.empty());
  }
}

TEST(HttpClient, GivesUpOnASilentServerAtItsTimeoutAndWhenCancelled) {
  TestHttpServer server([](const ReceivedRequest&) { return std::string(); });
  HttpRequest request = Get(server);
  request.timeoutSeconds = 0.3;
  std::string error;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(SendHttpRequest(request, &error));
  EXPECT_EQ(error, "cannot read the answer (no answer in time)");
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));

  HttpCancel cancel;
  request.timeoutSeconds = 60.0;
  std::thread canceller([&] {
    server.WaitForRequests(2, 30.0);
    cancel.Raise();
  });
  EXPECT_FALSE(SendHttpRequest(request, &error, &cancel));
  canceller.join();
  EXPECT_EQ(error, "cannot read the answer (cancelled)");
  EXPECT_TRUE(cancel.Raised());
}

TEST(HttpClient, SaysWhyItCannotConnect) {
  uint16_t closedPort = 0;
  {
    TestHttpServer gone([](const ReceivedRequest&) { return std::string(); });
    closedPort = gone.Port();
  }
  HttpRequest request;
  request.url = {"127.0.0.1", closedPort, "/"};
  std::string error;
  EXPECT_FALSE(SendHttpRequest(request, &error));
  EXPECT_EQ(error, "cannot connect to 127.0.0.1:" + std::to_string(closedPort) + " (Connection refused)");

  request.url.host = "no-such-host.invalid";
  EXPECT_FALSE(SendHttpRequest(request, &error));
  EXPECT_EQ(error.rfind("cannot find no-such-host.invalid (", 0), 0u) << error;
}

}  // namespace
}  // namespace services
