/*
 * Collects what the host writes, cuts it into frames, end bytes and text, and sends the test's
 * answers back through the channel that is held from open to close. Bytes planned with SendAt wait
 * in a map ordered by time until the clock calls Fire. The object is registered with the clock for
 * its whole life, so the clock has to outlive it.
 */
#include "tests/protocol/support/scripted_peer.h"

#include "protocol/block_frame.h"

namespace norvane::testing {

Bytes ToBytes(const std::string& text) {
  return Bytes(text.begin(), text.end());
}

ScriptedPeer::ScriptedPeer(platform::VirtualClock& clock) : clock_(clock) {
  clock_.AddTimedSource(this);
}

ScriptedPeer::~ScriptedPeer() {
  clock_.RemoveTimedSource(this);
}

void ScriptedPeer::Send(const Bytes& bytes) {
  // Without an open channel the bytes are dropped, not kept for the next open.
  if (channel_ != nullptr && !bytes.empty()) channel_->SendToHost(bytes.data(), bytes.size());
}

void ScriptedPeer::SendAt(std::uint64_t time, const Bytes& bytes) {
  scheduled_.emplace(time, bytes);
}

void ScriptedPeer::Hangup() {
  if (channel_ != nullptr) channel_->Hangup();
}

bool ScriptedPeer::OnHostOpen(platform::HostChannel& channel) {
  if (refuseOpen) return false;
  channel_ = &channel;
  ++opens_;
  return true;
}

void ScriptedPeer::OnHostClose() {
  channel_ = nullptr;
}

void ScriptedPeer::OnHostWrite(const std::uint8_t* data, std::size_t size) {
  written_.insert(written_.end(), data, data + size);
  pending_.insert(pending_.end(), data, data + size);
  Parse();
}

void ScriptedPeer::Parse() {
  std::size_t at = 0;
  while (at < pending_.size()) {
    const std::uint8_t first = pending_[at];
    if (first == protocol::kStartByte) {
      if (pending_.size() - at < protocol::kBlockFrameSize) break;  // the rest comes later
      frames_.push_back(
          Frame{Bytes(pending_.begin() + at, pending_.begin() + at + protocol::kBlockFrameSize),
                clock_.Now()});
      at += protocol::kBlockFrameSize;
      if (onFrame) Send(onFrame(frames_.back(), frames_.size() - 1));
    } else if (first == protocol::kEndByte) {
      endBytes_.push_back(clock_.Now());
      ++at;
    } else {
      // Text runs to the end of this write; commands go out in one piece.
      text_.append(pending_.begin() + at, pending_.end());
      at = pending_.size();
      if (onText) Send(onText(text_));
    }
  }
  // What stays behind is at most the beginning of one frame, and the next write is appended to it.
  pending_.erase(pending_.begin(), pending_.begin() + at);
}

std::uint64_t ScriptedPeer::NextDue() {
  return scheduled_.empty() ? platform::kForever : scheduled_.begin()->first;
}

void ScriptedPeer::Fire(std::uint64_t now) {
  while (!scheduled_.empty() && scheduled_.begin()->first <= now) {
    // A copy, because the erase destroys the stored bytes before they are sent.
    const Bytes bytes = scheduled_.begin()->second;
    scheduled_.erase(scheduled_.begin());
    Send(bytes);
  }
}

}  // namespace norvane::testing
