/*
 * Wraps a blocking hiredis context so that callers handle only values they own. Open connects;
 * Command and Pipeline queue their requests through Append and then take one reply for each
 * through Read, which copies it out and frees the original. A failed connection shows as nullopt,
 * and once the context carries an error, later calls return at once without using the socket.
 */
#include "server/RedisConnection.h"

#include <hiredis/hiredis.h>

#include <cmath>

namespace server {

namespace {

// Splits off the fraction as microseconds: 2.25 gives 2 s and 250000 us.
timeval TimeoutOf(double seconds) {
  timeval tv{};
  tv.tv_sec = static_cast<time_t>(std::floor(seconds));
  tv.tv_usec = static_cast<suseconds_t>((seconds - std::floor(seconds)) * 1e6);
  return tv;
}

// Recurses into arrays, so the copy shares no memory with the reply that Read frees. Types without
// a case of their own become Nil.
RedisReply Copy(const redisReply& reply) {
  RedisReply out;
  switch (reply.type) {
    case REDIS_REPLY_INTEGER:
      out.type = RedisReply::Type::Integer;
      out.integer = reply.integer;
      break;
    case REDIS_REPLY_STRING:
      out.type = RedisReply::Type::String;
      out.text.assign(reply.str, reply.len);
      break;
    case REDIS_REPLY_STATUS:
      out.type = RedisReply::Type::Status;
      out.text.assign(reply.str, reply.len);
      break;
    case REDIS_REPLY_ERROR:
      out.type = RedisReply::Type::Error;
      out.text.assign(reply.str, reply.len);
      break;
    case REDIS_REPLY_ARRAY:
      out.type = RedisReply::Type::Array;
      out.elements.reserve(reply.elements);
      for (std::size_t i = 0; i < reply.elements; ++i) out.elements.push_back(Copy(*reply.element[i]));
      break;
    default:
      out.type = RedisReply::Type::Nil;
      break;
  }
  return out;
}

}  // namespace

std::unique_ptr<RedisConnection> RedisConnection::Open(const std::string& host, std::uint16_t port,
                                                       double timeoutSeconds, std::string& error) {
  redisContext* context = redisConnectWithTimeout(host.c_str(), port, TimeoutOf(timeoutSeconds));
  if (context == nullptr) {
    error = "out of memory";
    return nullptr;
  }
  // hiredis hands back a context even when connecting failed, so it must be freed here, after its
  // message is copied out.
  if (context->err != 0) {
    error = context->errstr;
    redisFree(context);
    return nullptr;
  }
  // The timeout given to the connect call does not cover later reads and writes.
  if (redisSetTimeout(context, TimeoutOf(timeoutSeconds)) != REDIS_OK) {
    error = "cannot set the socket timeout";
    redisFree(context);
    return nullptr;
  }
  return std::unique_ptr<RedisConnection>(new RedisConnection(context));
}

RedisConnection::~RedisConnection() {
  if (context != nullptr) redisFree(context);
}

// Only fills hiredis's output buffer; the sending happens in Read. Explicit lengths let arguments
// carry null bytes.
bool RedisConnection::Append(const std::vector<std::string>& arguments) {
  std::vector<const char*> argv;
  std::vector<std::size_t> lengths;
  argv.reserve(arguments.size());
  lengths.reserve(arguments.size());
  for (const std::string& argument : arguments) {
    argv.push_back(argument.data());
    lengths.push_back(argument.size());
  }
  if (redisAppendCommandArgv(context, static_cast<int>(argv.size()), argv.data(), lengths.data()) != REDIS_OK) {
    error = context->errstr;
    return false;
  }
  return true;
}

// redisGetReply first flushes what Append queued, then blocks until one whole reply has arrived or
// the timeout strikes.
std::optional<RedisReply> RedisConnection::Read() {
  void* raw = nullptr;
  if (redisGetReply(context, &raw) != REDIS_OK || raw == nullptr) {
    error = context->err != 0 ? context->errstr : "no reply";
    return std::nullopt;
  }
  RedisReply reply = Copy(*static_cast<redisReply*>(raw));
  freeReplyObject(raw);
  return reply;
}

std::optional<RedisReply> RedisConnection::Command(const std::vector<std::string>& arguments) {
  if (context->err != 0) return std::nullopt;
  if (!Append(arguments)) return std::nullopt;
  return Read();
}

std::optional<std::vector<RedisReply>> RedisConnection::Pipeline(
    const std::vector<std::vector<std::string>>& commands) {
  if (context->err != 0) return std::nullopt;
  for (const auto& command : commands) {
    if (!Append(command)) return std::nullopt;
  }
  std::vector<RedisReply> replies;
  replies.reserve(commands.size());
  // An error reply from Redis does not end the loop, so replies[i] belongs to commands[i].
  for (std::size_t i = 0; i < commands.size(); ++i) {
    auto reply = Read();
    if (!reply) return std::nullopt;
    replies.push_back(std::move(*reply));
  }
  return replies;
}

}  // namespace server
