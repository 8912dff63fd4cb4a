#pragma once

#include <cstdint>

namespace net::protocol {

// First byte of every packet, a MessagePack positive fixint. Requests from a
// client sit below 64, events from the server at 64 and above.
enum class Opcode : std::uint8_t {
  Hello = 1,
  JoinRandomRoom = 2,
  CreateRoom = 3,
  JoinRoom = 4,
  LeaveRoom = 5,
  Instantiate = 6,
  DestroyView = 7,
  DestroyPlayerViews = 8,
  Rpc = 9,
  State = 10,
  SetMasterClient = 11,
  Ping = 12,
  JoinWithTicket = 13,
  RejoinRoom = 14,

  Welcome = 64,
  JoinedRoom = 65,
  JoinFailed = 66,
  PlayerEntered = 67,
  PlayerLeft = 68,
  MasterClientSwitched = 69,
  ProcedureName = 70,
  Instantiated = 71,
  ViewDestroyed = 72,
  PlayerViewsDestroyed = 73,
  RpcEvent = 74,
  StateEvent = 75,
  Pong = 76,
  Redirect = 77,
  PlayerInactive = 78,
  PlayerRejoined = 79,
  Refused = 80,
};

}  // namespace net::protocol
