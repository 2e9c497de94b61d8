/*
 * Answers a call at most once by moving the responder out of a mutex-guarded slot that all copies
 * of a Resolver share.
 */
#include "bridge/invoke.hpp"

namespace quenora::bridge {

Resolver::Resolver(Responder responder) : slot_(std::make_shared<Slot>()) {
  slot_->responder = std::move(responder);
}

void Resolver::respond(InvokeResult result) const {
  if (!slot_) return;
  Responder responder;
  {
    std::lock_guard lock(slot_->mutex);
    if (slot_->answered) return;
    slot_->answered = true;
    responder = std::move(slot_->responder);
  }
  // Runs after the lock is released, so a responder may use the same Resolver without deadlock.
  if (responder) responder(std::move(result));
}

bool Resolver::answered() const {
  // A default-constructed Resolver has no slot and counts as answered.
  if (!slot_) return true;
  std::lock_guard lock(slot_->mutex);
  return slot_->answered;
}

}  // namespace quenora::bridge
