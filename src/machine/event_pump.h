// SPDX-License-Identifier: MIT
#pragma once

namespace orbitals {

// The machine's own activity on the program's one thread. Whenever the program calls the
// platform (a key poll, a key wait), the platform pumps: it takes the keys the window and
// the terminal have sent, handles signals and the window's events, and lets the presenter
// redraw when a redraw is due. Pumping may end the run (a stop signal, the window closed),
// in which case it does not return.
class EventPump {
 public:
  virtual ~EventPump() = default;
  // Does what has come in and what is due, never waiting.
  virtual void pump() = 0;
  // Sleeps until something comes in or falls due, then pumps.
  virtual void waitAndPump() = 0;
};

}  // namespace orbitals
