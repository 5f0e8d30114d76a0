// What the simulated PC's keyboard asks when the program polls it empty
// and the script is used up: a feed of keys (run.h says when a poll is
// "waiting" and when "busy").
#pragma once

#include <stdint.h>

namespace sim {

class Machine;

// What a feed answers when the program looks at an empty keyboard.
struct FeedAnswer {
  enum class Kind : uint8_t {
    Key,      // give the program this key
    Nothing,  // no key at this poll (asked again at the next one)
    Stop,     // end the run here, the program left where it stands
  };
  Kind kind = Kind::Nothing;
  int16_t key = 0;  // KeyCode: >0 character, <0 minus scan code

  static FeedAnswer Key(int16_t code) { return {Kind::Key, code}; }
  static FeedAnswer Nothing() { return {Kind::Nothing, 0}; }
  static FeedAnswer Stop() { return {Kind::Stop, 0}; }
};

class KeyFeed {
 public:
  virtual ~KeyFeed() = default;
  // The program waits for a key: the screen is final until one comes.
  virtual FeedAnswer WhenWaiting(Machine& machine) = 0;
  // The program looks at the keyboard between steps of its work: a key the
  // user has typed meanwhile, Nothing, or Stop.
  virtual FeedAnswer WhenBusy(Machine& machine) {
    (void)machine;
    return FeedAnswer::Nothing();
  }
};

}  // namespace sim
