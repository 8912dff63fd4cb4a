#pragma once

// The room directory's atomic steps, run inside Redis so that two nodes
// never hand out the same place. Every key starts with the prefix given as
// ARGV[1]:
//   node:<id>      hash address, load; expires unless the node's heartbeat renews it
//   nodes          sorted set of node ids by load (players), for creating rooms;
//                  an id whose node entry expired is taken off by the others
//   room:<name>    hash node, version, capacity, players, created (ms); expires with its node
//   claims:<name>  sorted set of tickets by expiry (ms): places promised to redirected players
//   open:<version> sorted set of room names by creation (ms): rooms that may have a place
//   ticket:<hex>   hash room, node, version, kind (join or create), capacity, ttl; expires
//   creating:<id>  sorted set of create tickets by expiry (ms): rooms on their way to a node,
//                  counted in its load until they are made
// Free places of a room are capacity - players - live claims. Only the
// room's own node writes its players count.
namespace server::scripts {

// A place for one player: in this node's own rooms first, else in the
// oldest open room of another live node (a claim and a ticket), or by name.
// ARGV: prefix, node id, mode ("random" or "name"), version, ticket hex,
// ticket lifetime (ms), room name (by name), then (random) this node's own
// rooms with room to spare, oldest first.
// Returns {"local", name} | {"redirect", name, address} | {"none"} |
// {"missing"} | {"full"}.
inline constexpr const char* kJoin = R"lua(
local P, self, mode, version, ticket = ARGV[1], ARGV[2], ARGV[3], ARGV[4], ARGV[5]
local ticketMs = tonumber(ARGV[6])
local clock = redis.call('TIME')
local now = tonumber(clock[1]) * 1000 + math.floor(tonumber(clock[2]) / 1000)

local function look(name)
  local r = redis.call('HMGET', P .. 'room:' .. name, 'node', 'version', 'capacity', 'players')
  if not r[1] or not r[3] or not r[4] then return nil end
  if redis.call('EXISTS', P .. 'node:' .. r[1]) == 0 then return nil end
  local claims = P .. 'claims:' .. name
  redis.call('ZREMRANGEBYSCORE', claims, '-inf', now)
  local free = tonumber(r[3]) - tonumber(r[4]) - redis.call('ZCARD', claims)
  return {node = r[1], version = r[2], free = free}
end

local function closeIfFull(name, room)
  if room.free <= 1 then redis.call('ZREM', P .. 'open:' .. room.version, name) end
end

local function take(name, room)
  redis.call('HINCRBY', P .. 'room:' .. name, 'players', 1)
  closeIfFull(name, room)
  return {'local', name}
end

local function claim(name, room)
  local address = redis.call('HGET', P .. 'node:' .. room.node, 'address')
  if not address then return nil end
  local claims = P .. 'claims:' .. name
  redis.call('ZADD', claims, now + ticketMs, ticket)
  redis.call('PEXPIRE', claims, ticketMs)
  local key = P .. 'ticket:' .. ticket
  redis.call('HSET', key, 'room', name, 'node', room.node, 'version', room.version, 'kind', 'join')
  redis.call('PEXPIRE', key, ticketMs)
  closeIfFull(name, room)
  return {'redirect', name, address}
end

if mode == 'name' then
  local name = ARGV[7]
  local room = look(name)
  if not room or room.version ~= version then return {'missing'} end
  if room.free <= 0 then return {'full'} end
  if room.node == self then return take(name, room) end
  return claim(name, room) or {'missing'}
end

for i = 8, #ARGV do
  local room = look(ARGV[i])
  if room and room.node == self and room.version == version and room.free > 0 then
    return take(ARGV[i], room)
  end
end
local open = P .. 'open:' .. version
for _, name in ipairs(redis.call('ZRANGE', open, 0, -1)) do
  local room = look(name)
  if not room or room.free <= 0 then
    redis.call('ZREM', open, name)
  elseif room.node ~= self then
    local answer = claim(name, room)
    if answer then return answer end
  end
end
return {'none'}
)lua";

// A new room on the least loaded live node, this node winning ties. The
// name is reserved at once; on another node the room is made when the
// ticket is shown there, and the creator's place is held until then.
// ARGV: prefix, node id, version, capacity, player ttl (ms), room name,
// ticket hex, ticket lifetime (ms), node lifetime (ms), this node's load.
// Returns {"local", name, created} | {"redirect", name, address} | {"taken"}.
inline constexpr const char* kCreate = R"lua(
local P, self, version, capacity, ttl, name, ticket = ARGV[1], ARGV[2], ARGV[3], ARGV[4], ARGV[5], ARGV[6], ARGV[7]
local ticketMs, nodeMs = tonumber(ARGV[8]), tonumber(ARGV[9])
local roomKey = P .. 'room:' .. name
if redis.call('EXISTS', roomKey) == 1 then return {'taken'} end
local clock = redis.call('TIME')
local now = tonumber(clock[1]) * 1000 + math.floor(tonumber(clock[2]) / 1000)

local best, bestLoad, bestAddress = self, tonumber(ARGV[10]), nil
local own = redis.call('ZSCORE', P .. 'nodes', self)
if own then bestLoad = tonumber(own) end
local nodes = redis.call('ZRANGE', P .. 'nodes', 0, -1, 'WITHSCORES')
for i = 1, #nodes, 2 do
  local id, load = nodes[i], tonumber(nodes[i + 1])
  if id ~= self then
    local address = redis.call('HGET', P .. 'node:' .. id, 'address')
    if not address then
      redis.call('ZREM', P .. 'nodes', id)
    elseif load < bestLoad then
      best, bestLoad, bestAddress = id, load, address
    end
  end
end
-- Counted at once, so that a burst of creations spreads before the next
-- heartbeats report the real loads.
redis.call('ZINCRBY', P .. 'nodes', 1, best)
if best == self then
  redis.call('HSET', roomKey, 'node', self, 'version', version, 'capacity', capacity, 'players', 1, 'created', now)
  redis.call('PEXPIRE', roomKey, nodeMs)
  if tonumber(capacity) > 1 then redis.call('ZADD', P .. 'open:' .. version, now, name) end
  return {'local', name, tostring(now)}
end
redis.call('HSET', roomKey, 'node', best, 'version', version, 'capacity', capacity, 'players', 0, 'created', now)
redis.call('PEXPIRE', roomKey, ticketMs)
local claims = P .. 'claims:' .. name
redis.call('ZADD', claims, now + ticketMs, ticket)
redis.call('PEXPIRE', claims, ticketMs)
local key = P .. 'ticket:' .. ticket
redis.call('HSET', key, 'room', name, 'node', best, 'version', version, 'kind', 'create', 'capacity', capacity, 'ttl', ttl)
redis.call('PEXPIRE', key, ticketMs)
local creating = P .. 'creating:' .. best
redis.call('ZADD', creating, now + ticketMs, ticket)
redis.call('PEXPIRE', creating, ticketMs)
return {'redirect', name, bestAddress}
)lua";

// Spends a ticket on the node it was made for: the claimed place becomes a
// player's. A ticket is good for one try, whatever its outcome.
// ARGV: prefix, node id, ticket hex, room name, version, node lifetime (ms).
// Returns {"refused"} | {"join", "0", "0", created} |
// {"create", capacity, ttl, created}.
inline constexpr const char* kRedeem = R"lua(
local P, self, ticket, name, version = ARGV[1], ARGV[2], ARGV[3], ARGV[4], ARGV[5]
local nodeMs = tonumber(ARGV[6])
local key = P .. 'ticket:' .. ticket
local t = redis.call('HMGET', key, 'room', 'node', 'version', 'kind', 'capacity', 'ttl')
if not t[1] then return {'refused'} end
redis.call('DEL', key)
redis.call('ZREM', P .. 'claims:' .. t[1], ticket)
redis.call('ZREM', P .. 'creating:' .. t[2], ticket)
if t[1] ~= name or t[2] ~= self or t[3] ~= version then return {'refused'} end
local roomKey = P .. 'room:' .. name
local created = redis.call('HGET', roomKey, 'created')
if not created then return {'refused'} end
redis.call('HINCRBY', roomKey, 'players', 1)
if t[4] == 'create' then
  redis.call('PEXPIRE', roomKey, nodeMs)
  if tonumber(t[5]) > 1 then redis.call('ZADD', P .. 'open:' .. version, created, name) end
  return {'create', t[5], t[6], created}
end
return {'join', '0', '0', created}
)lua";

// A node's heartbeat: its load as the others see it (its players and the
// creators sent to it that have not arrived yet), and the ids of nodes whose
// entry expired taken off the list, so that a dead node vanishes from every
// part of the directory. ARGV: prefix, node id, players. Returns {"ok"}.
inline constexpr const char* kHeartbeat = R"lua(
local P, self = ARGV[1], ARGV[2]
local clock = redis.call('TIME')
local now = tonumber(clock[1]) * 1000 + math.floor(tonumber(clock[2]) / 1000)
local creating = P .. 'creating:' .. self
redis.call('ZREMRANGEBYSCORE', creating, '-inf', now)
redis.call('ZADD', P .. 'nodes', tonumber(ARGV[3]) + redis.call('ZCARD', creating), self)
for _, id in ipairs(redis.call('ZRANGE', P .. 'nodes', 0, -1)) do
  if redis.call('EXISTS', P .. 'node:' .. id) == 0 then redis.call('ZREM', P .. 'nodes', id) end
end
return {'ok'}
)lua";

}  // namespace server::scripts
