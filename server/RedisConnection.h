#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct redisContext;

namespace server {

// One reply of Redis, copied out of hiredis.
struct RedisReply {
  enum class Type { Nil, Integer, String, Status, Error, Array };
  Type type = Type::Nil;
  long long integer = 0;
  std::string text;  // string, status or error
  std::vector<RedisReply> elements;

  bool IsError() const { return type == Type::Error; }
};

// A blocking connection to one Redis server through hiredis, with a timeout
// on every call. Used from one thread, never from the service loop.
class RedisConnection {
 public:
  // nullptr when Redis cannot be reached; error says why.
  static std::unique_ptr<RedisConnection> Open(const std::string& host, std::uint16_t port,
                                               double timeoutSeconds, std::string& error);
  ~RedisConnection();
  RedisConnection(const RedisConnection&) = delete;
  RedisConnection& operator=(const RedisConnection&) = delete;

  // nullopt when the connection failed (it is unusable from then on, and
  // Error() says why); a Redis error comes back as a reply of type Error.
  std::optional<RedisReply> Command(const std::vector<std::string>& arguments);
  // Several commands in one round trip, replies in order.
  std::optional<std::vector<RedisReply>> Pipeline(const std::vector<std::vector<std::string>>& commands);

  const std::string& Error() const { return error; }

 private:
  explicit RedisConnection(redisContext* openContext) : context(openContext) {}
  bool Append(const std::vector<std::string>& arguments);
  std::optional<RedisReply> Read();

  redisContext* context = nullptr;  // owned
  std::string error;
};

}  // namespace server
