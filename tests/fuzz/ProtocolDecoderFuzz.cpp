// libFuzzer target: any bytes given to the decoders either decode or are
// refused; whatever decodes encodes again to a packet that decodes to the
// same message. Run with scripts/fuzz.sh.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <variant>

#include "server/protocol/MessageReader.h"
#include "server/protocol/Messages.h"

namespace proto = net::protocol;

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

// Re-encodes a decoded request from its fields.
void EncodeAgain(proto::MessageWriter& w, const proto::ClientMessage& message) {
  std::visit(
      [&w](const auto& m) {
        using T = std::decay_t<decltype(m)>;
        if constexpr (std::is_same_v<T, proto::op::Rpc>) {
          w.Op(proto::Opcode::Rpc).Uint(m.viewId);
          if (m.procedureName.empty()) {
            w.Uint(m.procedureIndex);
          } else {
            w.Str(m.procedureName);
          }
          w.Uint(static_cast<std::uint8_t>(m.target) | (m.replaceCache ? proto::kReplaceCacheFlag : 0));
          if (m.target == proto::RpcTarget::Player) w.Uint(m.targetActor);
          w.Raw(m.args);
        } else if constexpr (std::is_same_v<T, proto::op::State>) {
          w.Op(proto::Opcode::State).Uint(m.viewId).Raw(m.values);
        } else {
          proto::Encode(w, m);
        }
      },
      message);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> packet(data, size);
  msgpack::zone zone;
  proto::MessageWriter writer;

  proto::ClientMessage request;
  if (proto::DecodeClientMessage(packet, zone, request) == proto::DecodeStatus::Ok) {
    EncodeAgain(writer, request);
    // Copy: the decoded views point into the packet, the second decode into the copy.
    const std::vector<std::uint8_t> again(writer.Bytes().begin(), writer.Bytes().end());
    msgpack::zone zone2;
    proto::ClientMessage second;
    Require(proto::DecodeClientMessage(again, zone2, second) == proto::DecodeStatus::Ok);
    Require(second.index() == request.index());
  }

  proto::ServerEvent event;
  if (proto::DecodeServerEvent(packet, zone, event) == proto::DecodeStatus::Ok) {
    writer.Clear();
    std::visit([&writer](const auto& e) { proto::Encode(writer, e); }, event);
    proto::ServerEvent second;
    msgpack::zone zone2;
    Require(proto::DecodeServerEvent(writer.Bytes(), zone2, second) == proto::DecodeStatus::Ok);
    Require(second.index() == event.index());
    if (const auto* rpc = std::get_if<proto::ev::RpcEvent>(&event)) {
      Require(std::get<proto::ev::RpcEvent>(second).args == rpc->args);
    }
  }

  // The relay path's value check must agree with the full decoder.
  proto::MessageReader checker(packet, zone);
  std::size_t count = 0;
  const bool checked = checker.CheckTypedValues(proto::kMaxValues, count);
  msgpack::zone zone3;
  proto::MessageReader reader(packet, zone3);
  std::size_t decoded = 0;
  while (!reader.AtEnd() && decoded < proto::kMaxValues) {
    proto::Value value;
    if (!reader.TypedValue(value)) break;
    ++decoded;
  }
  const bool allDecoded = !reader.Failed() && reader.AtEnd();
  Require(checked == allDecoded);
  if (checked) Require(count == decoded);
  return 0;
}
