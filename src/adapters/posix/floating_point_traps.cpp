// SPDX-License-Identifier: MIT
#include "adapters/posix/floating_point_traps.h"

#include <fenv.h>
#include <ucontext.h>
#include <csetjmp>
#include <csignal>
#include <cstdint>

// Set by the linker at the first byte of the executable's image, wherever it was loaded.
extern "C" const char __executable_start[];

namespace orbitals {

namespace {

// Where a fault jumps to (null outside runWithFloatingPointTraps), and what the handler
// found. Kept outside runWithFloatingPointTraps's frame: locals changed between sigsetjmp and
// the jump would have no defined value afterwards.
thread_local sigjmp_buf* tRecoveryPoint = nullptr;
thread_local RunError tFaultCode = RunError::kOverflow;
thread_local ErrorLocation tFaultLocation{};

}  // namespace

#if defined(__x86_64__)
namespace {

constexpr int kTrappedExceptions = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;

// Exception bits as both the x87 status and control words and MXCSR hold them.
constexpr std::uint32_t kInvalidBit = 0x01;
constexpr std::uint32_t kDivisionByZeroBit = 0x04;
constexpr std::uint32_t kOverflowBit = 0x08;
constexpr std::uint32_t kTrappedBits = kInvalidBit | kDivisionByZeroBit | kOverflowBit;
constexpr int kMxcsrMaskShift = 7;

bool isLegacyPrefix(std::uint8_t byte) {
  switch (byte) {
    case 0x26:
    case 0x2E:
    case 0x36:
    case 0x3E:
    case 0x64:
    case 0x65:
    case 0x66:
    case 0x67:
    case 0xF0:
    case 0xF2:
    case 0xF3: return true;
    default: return (byte & 0xF0) == 0x40;  // REX
  }
}

// sqrtps/sqrtpd/sqrtss/sqrtsd (0F 51 behind their prefixes) and their VEX forms.
bool isSseSquareRoot(const std::uint8_t* code) {
  if (code[0] == 0xC5) return code[2] == 0x51;
  if (code[0] == 0xC4) return (code[1] & 0x1F) == 0x01 && code[3] == 0x51;
  while (isLegacyPrefix(*code)) ++code;
  return code[0] == 0x0F && code[1] == 0x51;
}

bool isX87SquareRoot(const std::uint8_t* code) { return code[0] == 0xD9 && code[1] == 0xFA; }

RunError errorForException(std::uint32_t raisedBits, bool squareRoot) {
  if ((raisedBits & kInvalidBit) != 0) {
    return squareRoot ? RunError::kIllegalFunctionCall : RunError::kOverflow;
  }
  if ((raisedBits & kDivisionByZeroBit) != 0) return RunError::kDivisionByZero;
  return RunError::kOverflow;
}

struct Fault {
  RunError code;
  const void* address;
};

// SSE faults are precise: the unmasked flag belongs to the instruction at rip. An x87 fault
// is raised at the next x87 instruction; the faulting one is in the saved last-instruction
// pointer. SSE is looked at first because a pending x87 fault can outlive SSE instructions.
Fault analyseFault(const siginfo_t& info, const ucontext_t& context) {
  const _libc_fpstate* fpu = context.uc_mcontext.fpregs;
  if (fpu != nullptr) {
    const std::uint32_t sseRaised = fpu->mxcsr & ~(fpu->mxcsr >> kMxcsrMaskShift) & kTrappedBits;
    if (sseRaised != 0) {
      const auto* code = reinterpret_cast<const std::uint8_t*>(context.uc_mcontext.gregs[REG_RIP]);
      return {errorForException(sseRaised, isSseSquareRoot(code)), code};
    }
    const std::uint32_t x87Raised = fpu->swd & ~fpu->cwd & kTrappedBits;
    if (x87Raised != 0) {
      const auto* code = reinterpret_cast<const std::uint8_t*>(fpu->rip);
      return {errorForException(x87Raised, isX87SquareRoot(code)), code};
    }
  }
  // No unit shows the fault: an integer division, reported from the kernel's code.
  const bool division = info.si_code == FPE_INTDIV || info.si_code == FPE_FLTDIV;
  return {division ? RunError::kDivisionByZero : RunError::kOverflow, info.si_addr};
}

void handleFloatingPointFault(int, siginfo_t* info, void* context) {
  sigjmp_buf* recoveryPoint = tRecoveryPoint;
  if (recoveryPoint == nullptr) {
    // Not the program: returning re-runs the instruction, which now kills the process.
    struct sigaction defaultAction {};
    defaultAction.sa_handler = SIG_DFL;
    sigaction(SIGFPE, &defaultAction, nullptr);
    return;
  }
  const Fault fault = analyseFault(*info, *static_cast<const ucontext_t*>(context));
  tFaultCode = fault.code;
  tFaultLocation = locationOfAddress(fault.address);
  siglongjmp(*recoveryPoint, 1);
}

}  // namespace

void enableFloatingPointTraps() {
  resetFloatingPointUnit();
  feenableexcept(kTrappedExceptions);
}

void installFloatingPointFaultHandler() {
  struct sigaction action {};
  action.sa_sigaction = handleFloatingPointFault;
  action.sa_flags = SA_SIGINFO;
  sigemptyset(&action.sa_mask);
  sigaction(SIGFPE, &action, nullptr);
}
#else
// No traps here: the exceptions stay masked, and no SIGFPE comes from the arithmetic.
void enableFloatingPointTraps() { resetFloatingPointUnit(); }

void installFloatingPointFaultHandler() {}
#endif

void resetFloatingPointUnit() {
  fesetenv(FE_DFL_ENV);
  feclearexcept(FE_ALL_EXCEPT);
}

FloatingPointTrapsOff::FloatingPointTrapsOff() : savedTraps_(fegetexcept()) { fedisableexcept(FE_ALL_EXCEPT); }

FloatingPointTrapsOff::~FloatingPointTrapsOff() {
  feclearexcept(FE_ALL_EXCEPT);
  feenableexcept(savedTraps_);
}

namespace {

// Kept free of objects with destructors: the jump back to the recovery point leaves frames
// of `program` behind, and must leave none of this frame's.
void runTrapping(RunControl& runControl, const std::function<void()>& program) {
  sigjmp_buf recoveryPoint;
  // The signal mask is saved so that the jump out of the handler unblocks SIGFPE again.
  if (sigsetjmp(recoveryPoint, 1) != 0) {
    tRecoveryPoint = nullptr;
    resetFloatingPointUnit();
    runControl.raiseRunError(tFaultCode, tFaultLocation);
  }
  tRecoveryPoint = &recoveryPoint;
  enableFloatingPointTraps();
  program();
}

// Traps off however the program is left: by returning, or by the exception with which an
// end of the run unwinds to the entry point.
struct TrapsOffOnLeaving {
  TrapsOffOnLeaving() = default;
  TrapsOffOnLeaving(const TrapsOffOnLeaving&) = delete;
  TrapsOffOnLeaving& operator=(const TrapsOffOnLeaving&) = delete;
  ~TrapsOffOnLeaving() {
    tRecoveryPoint = nullptr;
    resetFloatingPointUnit();
  }
};

}  // namespace

void runWithFloatingPointTraps(RunControl& runControl, const std::function<void()>& program) {
  const TrapsOffOnLeaving leaving;
  runTrapping(runControl, program);
}

ErrorLocation locationOfAddress(const void* address) {
  const auto distance = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(address) -
                                                   reinterpret_cast<std::uintptr_t>(__executable_start));
  return {static_cast<std::uint16_t>(distance >> 16), static_cast<std::uint16_t>(distance & 0xFFFF)};
}

}  // namespace orbitals
