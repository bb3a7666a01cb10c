/*
 * Gates engine logging on a relaxed flag load, which orders no other data.
 */
#include "AdMobWrapper/debugger.hpp"

#include "engine/log.hpp"

void Debugger::Log(std::string_view msg) {
  if (debugging.load(std::memory_order_relaxed)) engine::Log(msg);
}
