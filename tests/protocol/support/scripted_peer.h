// A far end for the protocol tests, scripted by each test: it splits what the
// host writes into block frames, end bytes and text, lets the test answer
// each of them, and sends bytes at virtual times of the test's choosing (it is
// a TimedSource of the VirtualClock).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/clock/virtual_clock.h"
#include "platform/dev/in_process_peer.h"

namespace norvane::testing {

using Bytes = std::vector<std::uint8_t>;

Bytes ToBytes(const std::string& text);

class ScriptedPeer : public platform::InProcessPeer, public platform::TimedSource {
 public:
  struct Frame {
    Bytes bytes;         // the whole frame as it arrived
    std::uint64_t time;  // clock tick of its arrival
    std::uint8_t number() const { return bytes[1]; }
    Bytes payload() const { return Bytes(bytes.begin() + 3, bytes.end() - 1); }
  };

  // Answers: called on the host's writing thread; return the bytes to send
  // back at once (nothing to stay silent).
  std::function<Bytes(const Frame& frame, std::size_t index)> onFrame;
  std::function<Bytes(const std::string& text)> onText;  // all text so far

  explicit ScriptedPeer(platform::VirtualClock& clock);
  ~ScriptedPeer() override;

  // Bytes for the host: now, or at clock tick `time`.
  void Send(const Bytes& bytes);
  void SendAt(std::uint64_t time, const Bytes& bytes);
  void Hangup();

  bool refuseOpen = false;

  const std::vector<Frame>& frames() const { return frames_; }
  const std::vector<std::uint64_t>& endBytes() const { return endBytes_; }  // arrival ticks
  const std::string& text() const { return text_; }
  const Bytes& written() const { return written_; }  // everything, in order
  int opens() const { return opens_; }

  // InProcessPeer
  bool OnHostOpen(platform::HostChannel& channel) override;
  void OnHostClose() override;
  void OnHostWrite(const std::uint8_t* data, std::size_t size) override;

  // TimedSource
  std::uint64_t NextDue() override;
  void Fire(std::uint64_t now) override;

 private:
  void Parse();

  platform::VirtualClock& clock_;
  platform::HostChannel* channel_ = nullptr;
  std::multimap<std::uint64_t, Bytes> scheduled_;
  Bytes pending_;  // written but not yet parsed (a frame split over writes)
  Bytes written_;
  std::vector<Frame> frames_;
  std::vector<std::uint64_t> endBytes_;
  std::string text_;
  int opens_ = 0;
};

}  // namespace norvane::testing
