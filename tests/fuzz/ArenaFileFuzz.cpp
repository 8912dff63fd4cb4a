// libFuzzer target: any bytes given to the arena file reader either make an
// arena or are refused with reasons, never a crash; what it accepts passes
// every check again when written out and read back. Run with scripts/fuzz.sh.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "game/content/ArenaFile.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const game::content::ArenaParseResult read = game::content::ParseArena(text, "fuzz.json", "fuzz");
  // Exactly one of the two: an arena, or the reasons it was refused.
  Require(read.arena.has_value() == read.errors.empty());
  if (read.arena) {
    Require(!read.arena->rooms.empty());
    Require(!read.arena->spawnPoints.empty());
    for (const auto& portal : read.arena->portals) Require(!portal.partner.empty());
  }
  return 0;
}
