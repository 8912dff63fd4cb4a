#pragma once

#include "services/net/RpcCall.h"

// Every remote procedure of an online match: its name on the wire, the
// target group its sender uses and who may send it. docs/online-messages.md
// lists the same table with the arguments, for other clients of the room
// service. Receivers refuse a call from anyone else, and check every
// argument before using it.
namespace game {


// On a character's view.
inline constexpr net::RpcDescriptor kApplyPlayerID{"ApplyPlayerID", net::RpcTarget::AllBuffered, net::RpcSender::Controller};
inline constexpr net::RpcDescriptor kRPCSwitchGravity{"RPCSwitchGravity", net::RpcTarget::AllBuffered, net::RpcSender::Controller};
inline constexpr net::RpcDescriptor kRPCSendSpeedUpdate{"RPCSendSpeedUpdate", net::RpcTarget::Others, net::RpcSender::MasterClient};
inline constexpr net::RpcDescriptor kRPCSendPositionUpdate{"RPCSendPositionUpdate", net::RpcTarget::Others, net::RpcSender::MasterClient};
inline constexpr net::RpcDescriptor kUpdatePositionRoationScale{"UpdatePositionRoationScale", net::RpcTarget::Others,
                                                     net::RpcSender::MasterClient};
inline constexpr net::RpcDescriptor kRPCKillOtherPlayer{"RPCKillOtherPlayer", net::RpcTarget::AllViaServer, net::RpcSender::MasterClient};
// Every device sends it during a catch; a receiver acts on another device's
// only while the character is held, and lets it pass unused otherwise.
inline constexpr net::RpcDescriptor kRPCInterruptPlayer{"RPCInterruptPlayer", net::RpcTarget::All, net::RpcSender::Anyone};
inline constexpr net::RpcDescriptor kRPCLetPlayerFree{"RPCLetPlayerFree", net::RpcTarget::All, net::RpcSender::MasterClient};
// Every device sends it a second after a human's death; a receiver acts on a
// live one only once the character is caught for good or already hidden.
inline constexpr net::RpcDescriptor kRPCKillPlayerTemporarily{"RPCKillPlayerTemporarily", net::RpcTarget::AllBufferedViaServer,
                                                   net::RpcSender::Anyone};

// On the match controller's view.
inline constexpr net::RpcDescriptor kRPCDecreasePlayerLife{"RPCDecreasePlayerLife", net::RpcTarget::AllBuffered,
                                                net::RpcSender::MasterClient};
// Sent by the device that created the seat's character; refused from any other.
inline constexpr net::RpcDescriptor kRPCRefreshPlayerLives{"RPCRefreshPlayerLives", net::RpcTarget::AllBuffered, net::RpcSender::Anyone};
inline constexpr net::RpcDescriptor kRPCSetPlayerLives{"RPCSetPlayerLives", net::RpcTarget::OthersBuffered, net::RpcSender::MasterClient};
inline constexpr net::RpcDescriptor kRPCSetPlayerScores{"RPCSetPlayerScores", net::RpcTarget::OthersBuffered,
                                             net::RpcSender::MasterClient};

// On a pickup's view.
inline constexpr net::RpcDescriptor kRPCCollectBonus{"RPCCollectBonus", net::RpcTarget::All, net::RpcSender::Anyone};
// To the player who has just entered, from every device already there.
inline constexpr net::RpcDescriptor kRPCSetSize{"RPCSetSize", net::RpcTarget::Player, net::RpcSender::Anyone};

}  // namespace game
