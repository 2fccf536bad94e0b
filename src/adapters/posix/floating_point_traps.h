// SPDX-License-Identifier: MIT
#pragma once

#include <functional>

#include "machine/run_control.h"

namespace orbitals {

// Floating-point faults as real hardware traps, while the program runs, on x86-64.
//
// With traps enabled an invalid operation, a division by zero and an overflow stop the
// instruction and raise SIGFPE, for the x87 unit (long double) and SSE (float, double) alike;
// underflow, inexact results and denormal operands go on silently. The C library, SDL and
// chafa are not written for trapping arithmetic, so every call into them while the program
// runs (the clock, the run's loop) is made inside a FloatingPointTrapsOff guard.
//
// Elsewhere (64-bit ARM, whose trap enable bits are optional and which Linux machines rarely
// have) there are none: the program runs with every exception masked and checks the
// operations that can fault before it carries them out (RunControl::floatingPointFaultsTrap).
#if defined(__x86_64__)
inline constexpr bool kFloatingPointFaultsTrap = true;
#else
inline constexpr bool kFloatingPointFaultsTrap = false;
#endif

// Default environment (64-bit significand, round to nearest even), all exceptions masked,
// no exception flags pending. Used at the start of the run and before its end.
void resetFloatingPointUnit();

// resetFloatingPointUnit, then traps for invalid, division by zero and overflow on the
// calling thread (where kFloatingPointFaultsTrap).
void enableFloatingPointTraps();

// Turns the calling thread's traps off for its lifetime and puts them back after, with the
// exception flags raised meanwhile cleared (a pending x87 flag would otherwise trap at the
// next x87 instruction once unmasked).
class FloatingPointTrapsOff {
 public:
  FloatingPointTrapsOff();
  ~FloatingPointTrapsOff();
  FloatingPointTrapsOff(const FloatingPointTrapsOff&) = delete;
  FloatingPointTrapsOff& operator=(const FloatingPointTrapsOff&) = delete;

 private:
  int savedTraps_;
};

// Installs the process's SIGFPE handler. A fault inside runWithFloatingPointTraps is turned
// into a run-time error there; anywhere else the default action (the process dies of
// SIGFPE) is taken.
void installFloatingPointFaultHandler();

// Runs the program: enables the traps, runs `program` and, when it returns or an exception
// leaves it (an end of the run unwinding to the entry point), turns them off again. When an operation of `program`
// faults, the SIGFPE handler picks the error code (square root of a negative number: illegal function call; any other
// invalid operation: overflow; division by zero; overflow) and the location of the faulting
// instruction, and jumps back here (siglongjmp); the floating-point unit is reset and
// runControl.raiseRunError reports it and ends the run, so this then never returns normally.
// The frames of `program` that were abandoned by the jump are not unwound: no destructor of
// theirs runs, which is harmless because the run ends (the program's own frames own nothing).
void runWithFloatingPointTraps(RunControl& runControl, const std::function<void()>& program);

// An address in this executable as a location "SSSS:OOOO": its distance from the
// executable's load address, high and low 16 bits.
ErrorLocation locationOfAddress(const void* address);

}  // namespace orbitals
