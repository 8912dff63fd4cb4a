// Cost of the service's hot path per relayed position update: checking the
// arguments of a request and building the relay packet, and the client's
// decode of it.

#include <benchmark/benchmark.h>

#include "server/protocol/Messages.h"

namespace proto = net::protocol;

namespace {

const std::vector<proto::Value> kPosition = {proto::Vec3{1, 2, 3}, proto::Quat{0, 0, 0.7f, 0.7f},
                                             proto::Vec3{1, -1, 1}};

void BM_RelayAPositionUpdate(benchmark::State& state) {
  proto::MessageWriter request;
  proto::EncodeRpc(request, 3001, 4, {}, proto::RpcTarget::Others, false, 0, kPosition);
  msgpack::zone zone;
  proto::MessageWriter relay;
  for (auto _ : state) {
    proto::ClientMessage decoded;
    proto::DecodeClientMessage(request.Bytes(), zone, decoded);
    const auto& rpc = std::get<proto::op::Rpc>(decoded);
    relay.Clear();
    proto::EncodeRpcRelay(relay, rpc.viewId, rpc.procedureIndex, 1, 123456789, rpc.args);
    benchmark::DoNotOptimize(relay.Bytes().data());
  }
}
BENCHMARK(BM_RelayAPositionUpdate);

void BM_ClientDecodesAPositionUpdate(benchmark::State& state) {
  proto::MessageWriter relay;
  proto::Encode(relay, proto::ev::RpcEvent{3001, 4, 1, 123456789, kPosition});
  msgpack::zone zone;
  for (auto _ : state) {
    proto::ServerEvent event;
    proto::DecodeServerEvent(relay.Bytes(), zone, event);
    benchmark::DoNotOptimize(event);
  }
}
BENCHMARK(BM_ClientDecodesAPositionUpdate);

}  // namespace
