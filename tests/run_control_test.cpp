// SPDX-License-Identifier: MIT
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <regex>
#include <string>

#include <gtest/gtest.h>

#include "adapters/posix/descriptor_output.h"
#include "adapters/posix/error_console.h"
#include "adapters/posix/floating_point_traps.h"
#include "adapters/posix/local_clock.h"
#include "adapters/posix/run_state.h"
#include "adapters/posix/signal_pipe.h"
#include "machine/null_presenter.h"

// The address of the x87 division below, placed by the assembler.
extern "C" const char x87FaultingDivision[];

namespace orbitals {

namespace {

// Exit status of a child whose body returned instead of ending the run.
constexpr int kBodyReturned = 77;

// The two status fields exclude each other. A child that exits leaves signal at 0; one killed by a
// signal leaves exitStatus at -1, so comparing exitStatus with a real status also shows that no
// signal ended it.
struct ChildRun {
  std::string output;  // what the child wrote to its standard output
  int exitStatus = -1;
  int signal = 0;  // the signal that killed it, 0 when it exited
};

// Runs body in a child process with standard output on a pipe and standard input /dev/null.
ChildRun runInChild(const std::function<void()>& body) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return {};
  // From here the child works on its own copy of memory. A body may read what it captured by
  // reference, but its changes don't come back; results reach the test only as output, exit status
  // or signal.
  const pid_t pid = fork();
  if (pid == 0) {
    close(pipeFds[0]);
    dup2(pipeFds[1], STDOUT_FILENO);
    // Standard output is then the child's one descriptor for the write end.
    close(pipeFds[1]);
    const int devNull = open("/dev/null", O_RDONLY);
    dup2(devNull, STDIN_FILENO);
    body();
    // _exit runs no exit handlers and flushes no stdio buffers, so output buffered in the test
    // process before the fork isn't written a second time into the pipe.
    _exit(kBodyReturned);
  }
  // Must come before the read loop: while the parent itself holds a write end, read never reports
  // the end of the output and the loop would hang.
  close(pipeFds[1]);
  ChildRun run;
  char chunk[256];
  ssize_t got;
  while ((got = read(pipeFds[0], chunk, sizeof chunk)) > 0) run.output.append(chunk, static_cast<std::size_t>(got));
  close(pipeFds[0]);
  int status = 0;
  // Waited for only after the pipe is drained. A child with more output than the pipe holds would
  // block in write, and a parent already waiting would never empty it.
  waitpid(pid, &status, 0);
  if (WIFEXITED(status)) run.exitStatus = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) run.signal = WTERMSIG(status);
  return run;
}

// Written with traps off: the C library must not run with them on.
void say(const std::string& text) {
  const FloatingPointTrapsOff trapsOff;
  // Written directly rather than through stdio, so the text is in the pipe at once and isn't lost
  // when the child ends with _exit.
  [[maybe_unused]] const ssize_t ignored = write(STDOUT_FILENO, text.data(), text.size());
}

// A run control that reports as the desktop does, through the error console, and makes its
// ends visible in the output: a key wait as "<key>", the end as "<finish STATUS>", which
// exits the child.
class VisibleRunControl final : public RunControl {
 public:
  explicit VisibleRunControl(RunState state, Display& display) : console_(state, display) {}

  [[noreturn]] void endRun() override { finish(0); }
  // The floating-point unit is reset first because the error may come from a floating-point fault,
  // and the reporting after it runs ordinary library code. report returns true when it has put up
  // the prompt; only then is there a key to wait for and a prompt to end.
  [[noreturn]] void raiseRunError(RunError code, ErrorLocation location) override {
    resetFloatingPointUnit();
    if (console_.report(code, location)) {
      say("<key>");
      console_.endPrompt();
    }
    finish(1);
  }
  // Uses the same function as the tests do for their expected addresses, so reported and expected
  // locations can be compared directly.
  ErrorLocation locationOf(const void* codeAddress) const override { return locationOfAddress(codeAddress); }
  // The repeat comes before the marker, so a report written again shows up ahead of "<finish". The
  // runs that expect one report followed by the marker therefore also check that nothing is
  // repeated outside the graphics mode.
  [[noreturn]] void finish(int exitStatus) {
    console_.repeatOnTheConsole();
    say("<finish " + std::to_string(exitStatus) + ">");
    _exit(exitStatus);
  }

 private:
  ErrorConsole console_;
};

// Not in the graphics mode: the reports go to standard output.
Display& displayNotShown(RunState state) {
  // Static because a reference to the display is returned and the display refers to the other two.
  // They are built on the first call and keep that call's state. The callers are all inside a
  // child, so each child builds its own set.
  static NullPresenter presenter;
  static DescriptorOutput output(STDOUT_FILENO);
  static Display display(presenter, state.outputIsConsole, output);
  return display;
}

// A run of body as the program, after the start of the run.
ChildRun runProgramInChild(const std::function<void()>& body) {
  return runInChild([&body] {
    // Called in the child once its descriptors are in place, so the state describes /dev/null and
    // the pipe. Neither is the console, which is why no prompt appears in the output of these
    // runs.
    const RunState state = startRun();
    VisibleRunControl runControl(state, displayNotShown(state));
    // A run error in body ends the child with status 1 through runControl; a body that returns
    // normally ends it with kBodyReturned.
    runWithFloatingPointTraps(runControl, body);
  });
}

// ---- report and prompt ----

struct ReportCase {
  RunError code;
  const char* message;
};

class ErrorReportTest : public testing::TestWithParam<ReportCase> {};

TEST_P(ErrorReportTest, WritesTheReportWithoutPromptWhenNotTheConsole) {
  const ReportCase& c = GetParam();
  const ChildRun run = runInChild([&c] {
    // Only the first flag is false, and that is enough to suppress the prompt; with all three true
    // the prompt appears, as the console test below expects.
    const RunState state{false, true, true};
    VisibleRunControl(state, displayNotShown(state)).raiseRunError(c.code, ErrorLocation{0x0012, 0xABCD});
  });
  // Segment and offset are each written as four upper-case hexadecimal digits with leading zeros,
  // so 0x0012 gives "0012".
  EXPECT_EQ(run.output, std::string("\r\n") + c.message + " in module ORBITALS at address 0012:ABCD\r\n<finish 1>");
}

INSTANTIATE_TEST_SUITE_P(EveryCode, ErrorReportTest,
                         testing::Values(ReportCase{RunError::kIllegalFunctionCall, "Illegal function call"},
                                         ReportCase{RunError::kOverflow, "Overflow"},
                                         ReportCase{RunError::kDivisionByZero, "Division by zero"}),
                         [](const auto& testCase) {
                           std::string name = testCase.param.message;
                           // googletest allows only letters, digits and underscores in a
                           // parameterised test's name, so "Division by zero" becomes
                           // "Divisionbyzero".
                           std::erase(name, ' ');
                           return name;
                         });

TEST(ErrorReport, PromptsForANewKeyWhenInputAndOutputAreTheConsole) {
  const ChildRun run = runInChild([] {
    const RunState state{true, true, true};
    VisibleRunControl(state, displayNotShown(state)).raiseRunError(RunError::kOverflow, ErrorLocation{0xFFFF, 0x0000});
  });
  // The line end after "<key>" is written once the key wait is over; it isn't part of the prompt
  // text.
  EXPECT_EQ(run.output,
            "\r\nOverflow in module ORBITALS at address FFFF:0000\r\n"
            "\r\nHit any key to return to system<key>\r\n<finish 1>");
}

// The picture shown: the display in the graphics mode, its text readable back.
struct ShownPicture {
  ShownPicture() { display.enterGraphicsMode(); }
  // Rows and columns count from 1. Cells where no character was drawn are skipped, not turned into
  // spaces, so the spaces in an expected row must really have been drawn.
  std::string textRow(int row) const {
    std::string text;
    for (int column = 1; column <= kTextColumns; ++column) {
      if (const auto drawn = display.characterAt(row, column)) text += static_cast<char>(drawn->code);
    }
    return text;
  }
  // The order of these members matters: display is built from presenter and output, so both must
  // be declared before it, which also makes them outlive it.
  NullPresenter presenter;
  DescriptorOutput output{STDOUT_FILENO};
  Display display{presenter, true, output};
};

TEST(ErrorReport, OverThePictureOnTheConsoleAndAgainOnceTheConsoleIsBack) {
  ShownPicture picture;
  ErrorConsole console(RunState{true, true, true}, picture.display);
  const ChildRun run = runInChild([&] {
    EXPECT_TRUE(console.report(RunError::kDivisionByZero, ErrorLocation{0x0012, 0xABCD}));
    // The report starts on row 2 after its leading line end. "Division by zero in module ORBITALS
    // at a" is exactly 40 characters and fills the row, so "ddress 0012:ABCD" wraps to row 3 and
    // the prompt lands on row 5.
    say("<over the picture: " + picture.textRow(2) + "|" + picture.textRow(3) + "|" + picture.textRow(5) + ">");
    console.repeatOnTheConsole();
    console.repeatOnTheConsole();
    _exit(0);
  });
  // The output begins with the marker, so the report over the picture put nothing on standard
  // output. The repeated text is the report alone, without the prompt.
  EXPECT_EQ(
      run.output,
      "<over the picture: Division by zero in module ORBITALS at a|ddress 0012:ABCD|Hit any key to return to system>"
      "\r\nDivision by zero in module ORBITALS at address 0012:ABCD\r\n")
      << "the report once more on the console's own screen, and only once";
}

TEST(ErrorReport, GoneReaderOfStandardOutputDoesNotKillTheRun) {
  const ChildRun run = runInChild([] {
    startRun();
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return;
    // Keeps a way to the parent's pipe before standard output is replaced; "went on" is written
    // through it.
    const int report = dup(STDOUT_FILENO);
    close(pipeFds[0]);
    dup2(pipeFds[1], STDOUT_FILENO);  // its reader is closed: writes give EPIPE, no SIGPIPE
    ErrorConsole(RunState{}, displayNotShown(RunState{})).report(RunError::kOverflow, ErrorLocation{});
    [[maybe_unused]] const ssize_t ignored = write(report, "went on", 7);
    _exit(0);
  });
  EXPECT_EQ(run.output, "went on");
  // Death by SIGPIPE would leave -1 here, and an early return of the body would give
  // kBodyReturned.
  EXPECT_EQ(run.exitStatus, 0);
}

// ---- start of the run ----

TEST(StartRun, FileAndPipeAreNotTheConsole) {
  const ChildRun run = runInChild([] {
    const RunState state = startRun();
    say(std::to_string(state.inputIsConsole) + std::to_string(state.outputIsConsole) +
        std::to_string(state.enhancedKeyboard));
  });
  // The digits are input, output and enhanced keyboard: neither /dev/null nor a pipe counts as the
  // console, while the keyboard flag is set even without a terminal.
  EXPECT_EQ(run.output, "001");
}

TEST(StartRun, TerminalIsTheConsole) {
  const ChildRun run = runInChild([] {
    // A pseudo-terminal stands in for the console. grantpt and unlockpt must succeed before its
    // terminal side can be opened, and O_NOCTTY keeps it from becoming the child's controlling
    // terminal. If the setup fails, the output stays empty and the test fails instead of passing
    // unnoticed.
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return;
    const int terminal = open(ptsname(master), O_RDWR | O_NOCTTY);
    const int report = dup(STDOUT_FILENO);
    dup2(terminal, STDIN_FILENO);
    dup2(terminal, STDOUT_FILENO);
    const RunState state = startRun();
    const std::string noted = std::to_string(state.inputIsConsole) + std::to_string(state.outputIsConsole);
    // say would write into the pseudo-terminal by now, so the result goes through the descriptor
    // saved beforehand.
    [[maybe_unused]] const ssize_t ignored = write(report, noted.data(), noted.size());
  });
  EXPECT_EQ(run.output, "11");
}

// ---- signals ----

struct SignalCase {
  const char* name;
  int signal;
};

class SignalPipeTest : public testing::TestWithParam<SignalCase> {};

// In a child: a signal whose default action were taken would end it.
TEST_P(SignalPipeTest, SignalIsOnlyNotedAndWakesAPollOnThePipe) {
  const int signal = GetParam().signal;
  const ChildRun run = runInChild([signal] {
    SignalPipe signals;
    // With nothing noted yet, take must return 0 at once instead of waiting for a signal.
    say(std::to_string(signals.take()) + ",");
    raise(signal);
    pollfd readable{signals.descriptor(), POLLIN, 0};
    // The signal is already noted, so poll should return 1 immediately; the 5000 ms limit only
    // keeps a failure from hanging the test.
    say(std::to_string(poll(&readable, 1, 5000)) + ",");
    // Taken in a statement of its own because the operands of + may be evaluated in either order,
    // which could swap the signal and the 0 that must follow it.
    const int first = signals.take();
    say(std::to_string(first) + "," + std::to_string(signals.take()));
  });
  EXPECT_EQ(run.output, "0,1," + std::to_string(signal) + ",0");
  EXPECT_EQ(run.exitStatus, kBodyReturned);
}

INSTANTIATE_TEST_SUITE_P(EveryCaughtSignal, SignalPipeTest,
                         testing::Values(SignalCase{"Int", SIGINT}, SignalCase{"Term", SIGTERM},
                                         SignalCase{"Hup", SIGHUP}, SignalCase{"Winch", SIGWINCH},
                                         SignalCase{"Tstp", SIGTSTP}, SignalCase{"Cont", SIGCONT}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(SignalPipe, SignalsComeOutInTheOrderTheyCame) {
  SignalPipe signals;
  // raise returns only after the handler has run, so the notes are made in exactly this order. The
  // second SIGWINCH must be kept as a separate entry, not merged with the first.
  raise(SIGWINCH);
  raise(SIGCONT);
  raise(SIGWINCH);
  EXPECT_EQ(signals.take(), SIGWINCH);
  EXPECT_EQ(signals.take(), SIGCONT);
  EXPECT_EQ(signals.take(), SIGWINCH);
  EXPECT_EQ(signals.take(), 0);
}

TEST(SignalPipe, ItsEndPutsTheDefaultActionsBack) {
  { SignalPipe signals; }
  struct sigaction action {};
  // A null new action changes nothing and only reads the current one.
  sigaction(SIGTERM, nullptr, &action);
  EXPECT_EQ(action.sa_handler, SIG_DFL);
}

// ---- floating-point faults ----

volatile long double gLongZero = 0.0L;
// The operands are volatile so that the compiler can't compute the results in advance; the
// faulting instructions must really run.
volatile long double gLongOne = 1.0L;
volatile long double gLongMinusOne = -1.0L;
volatile long double gLongHuge = 1e300L;
volatile long double gLongLargest = LDBL_MAX;
// Still a normal number in the x87 extended format, though far below the range of double; its
// square is too small even for that format.
volatile long double gLongTiny = 1e-4000L;
volatile long double gLongSink;
volatile double gZero = 0.0;
volatile double gOne = 1.0;
volatile double gMinusOne = -1.0;
volatile double gHuge = 1e300;
// The square roots are builtins so that their instruction is in these functions at every
// optimisation level: unoptimised, std::sqrt is a function of its own.
volatile double gTiny = 1e-300;
volatile double gDenormal = 1e-310;
volatile double gSink;
volatile float gFloatMinusOne = -1.0F;
volatile float gFloatSink;

// Long double arithmetic runs on the x87 unit, double and float on SSE. noinline gives each
// operation a function of its own, whose address marks where the reported location may lie.
[[gnu::noinline]] void x87DivideOneByZero() { gLongSink = gLongOne / gLongZero; }
[[gnu::noinline]] void x87DivideZeroByZero() { gLongSink = gLongZero / gLongZero; }
[[gnu::noinline]] void x87SquareRootOfMinusOne() { gLongSink = __builtin_sqrtl(gLongMinusOne); }
[[gnu::noinline]] void x87StoreTooLargeAsFloat() { gFloatSink = static_cast<float>(gLongHuge); }
[[gnu::noinline]] void x87MultiplyTooLarge() { gLongSink = gLongLargest * 2.0L; }
[[gnu::noinline]] void sseDivideOneByZero() { gSink = gOne / gZero; }
[[gnu::noinline]] void sseDivideZeroByZero() { gSink = gZero / gZero; }
[[gnu::noinline]] void sseSquareRootOfMinusOne() { gSink = __builtin_sqrt(gMinusOne); }
[[gnu::noinline]] void sseFloatSquareRootOfMinusOne() { gFloatSink = __builtin_sqrtf(gFloatMinusOne); }
[[gnu::noinline]] void sseMultiplyTooLarge() { gSink = gHuge * gHuge; }
[[gnu::noinline]] void sseStoreTooLargeAsFloat() { gFloatSink = static_cast<float>(gHuge); }
// Written in assembler so that the VEX-encoded square root is present whatever instruction set the
// compiler targets. A processor without AVX can't execute it, so the test skips this case there.
[[gnu::noinline]] void vexSquareRootOfMinusOne() {
  double value = gMinusOne;
  asm volatile("vsqrtsd %0, %0, %0" : "+x"(value));
  gSink = value;
}

struct TrapCase {
  const char* name;
  void (*operation)();
  const char* message;
};

class FloatingPointTrapTest : public testing::TestWithParam<TrapCase> {};

TEST_P(FloatingPointTrapTest, ReportsTheFaultAtTheFailingOperation) {
  const TrapCase& c = GetParam();
  if (c.operation == vexSquareRootOfMinusOne && !__builtin_cpu_supports("avx")) GTEST_SKIP() << "no AVX";
  const ChildRun run = runProgramInChild([&c] {
    c.operation();
    // Reached only if the operation didn't fault; the text then breaks the match below and shows
    // in the failure message.
    say("not trapped");
  });
  std::smatch match;
  ASSERT_TRUE(std::regex_match(run.output, match,
                               std::regex("\r\n(.*) in module ORBITALS at address ([0-9A-F]{4}):([0-9A-F]{4})\r\n"
                                          "<finish 1>")))
      << run.output;
  EXPECT_EQ(match[1].str(), c.message);
  EXPECT_EQ(run.exitStatus, 1);

  // The location is the faulting instruction, inside the operation's own code.
  const unsigned location = std::stoul(match[2].str() + match[3].str(), nullptr, 16);
  // Computed in the parent, yet valid for the child, because fork keeps the code at the same
  // addresses.
  const ErrorLocation start = locationOfAddress(reinterpret_cast<const void*>(c.operation));
  // Joins the two halves as the parsed digits above are joined: 0012:ABCD becomes 0x0012ABCD.
  const unsigned operationStart = (unsigned{start.segment} << 16) | start.offset;
  EXPECT_GE(location, operationStart);
  EXPECT_LT(location, operationStart + 256);
}

// The processor raises the same invalid-operation exception for 0/0 and for the square root of -1,
// yet the expected messages differ: "Overflow" and "Illegal function call". The exception kind
// alone can't decide the message, so the square root is tried in its x87, SSE double, SSE float
// and VEX forms.
INSTANTIATE_TEST_SUITE_P(
    EveryFault, FloatingPointTrapTest,
    testing::Values(TrapCase{"X87DivideOneByZero", x87DivideOneByZero, "Division by zero"},
                    TrapCase{"X87DivideZeroByZero", x87DivideZeroByZero, "Overflow"},
                    TrapCase{"X87SquareRootOfMinusOne", x87SquareRootOfMinusOne, "Illegal function call"},
                    TrapCase{"X87StoreTooLargeAsFloat", x87StoreTooLargeAsFloat, "Overflow"},
                    TrapCase{"X87MultiplyTooLarge", x87MultiplyTooLarge, "Overflow"},
                    TrapCase{"SseDivideOneByZero", sseDivideOneByZero, "Division by zero"},
                    TrapCase{"SseDivideZeroByZero", sseDivideZeroByZero, "Overflow"},
                    TrapCase{"SseSquareRootOfMinusOne", sseSquareRootOfMinusOne, "Illegal function call"},
                    TrapCase{"SseFloatSquareRootOfMinusOne", sseFloatSquareRootOfMinusOne, "Illegal function call"},
                    TrapCase{"VexSquareRootOfMinusOne", vexSquareRootOfMinusOne, "Illegal function call"},
                    TrapCase{"SseMultiplyTooLarge", sseMultiplyTooLarge, "Overflow"},
                    TrapCase{"SseStoreTooLargeAsFloat", sseStoreTooLargeAsFloat, "Overflow"}),
    [](const testing::TestParamInfo<TrapCase>& param) { return std::string(param.param.name); });

// An x87 fault is signalled at the next x87 instruction (the store); the report must name the
// division itself.
[[gnu::noinline]] void x87DivideZeroByZeroAtKnownAddress() {
  long double result;
  // Pushes zero twice, divides and pops the result, leaving the x87 stack as it was. The global
  // label sits on the division itself. The function must not be inlined, since a second copy would
  // define the label twice.
  asm volatile(
      "fldt %1\n\t"
      "fldt %1\n\t"
      ".globl x87FaultingDivision\n"
      "x87FaultingDivision:\n\t"
      "fdivp\n\t"
      "fstpt %0"
      : "=m"(result)
      : "m"(gLongZero));
  gLongSink = result;
}

TEST(FloatingPointTraps, X87FaultIsReportedAtTheFaultingInstructionNotTheNextOne) {
  const ChildRun run = runProgramInChild(x87DivideZeroByZeroAtKnownAddress);
  const ErrorLocation expected = locationOfAddress(x87FaultingDivision);
  // Room for four digits, the colon, four digits and the terminating zero.
  char location[10];
  std::snprintf(location, sizeof location, "%04X:%04X", expected.segment, expected.offset);
  EXPECT_EQ(run.output, std::string("\r\nOverflow in module ORBITALS at address ") + location + "\r\n<finish 1>");
}

TEST(FloatingPointTraps, UnderflowInexactAndDenormalOperandsGoOn) {
  const ChildRun run = runProgramInChild([] {
    // These operations raise only the conditions that must stay masked: 1e-300 squared is 1e-600,
    // below the range of double; one third can't be represented exactly; and 1e-310 is a denormal
    // operand. Each kind is tried on both SSE and x87.
    gSink = gTiny * gTiny;
    gLongSink = gLongTiny * gLongTiny;
    gFloatSink = static_cast<float>(gTiny);
    gFloatSink = static_cast<float>(gLongTiny);
    gSink = gOne / 3.0;
    gLongSink = gLongOne / 3.0L;
    gSink = gDenormal * 2.0;
    gLongSink = static_cast<long double>(gDenormal) * 2.0L;
    say("went on;");
    sseDivideOneByZero();  // the traps were on all along
  });
  EXPECT_TRUE(std::regex_match(run.output, std::regex("went on;\r\nDivision by zero in .*\r\n<finish 1>")))
      << run.output;
}

TEST(FloatingPointTraps, GuardTurnsThemOffAndLeavesNoFlagThatTrapsLater) {
  const ChildRun run = runProgramInChild([] {
    {
      const FloatingPointTrapsOff trapsOff;
      // Sets the divide-by-zero flag in the x87 unit, and the next line does so in SSE. Infinite
      // results show that both ran without a trap.
      gLongSink = gLongOne / gLongZero;
      gSink = gOne / gZero;
      if (std::isinf(gLongSink) && std::isinf(gSink)) say("guarded;");
    }
    // The x87 unit faults at its next waiting instruction if an exception is unmasked while its
    // flag is still set, so the guard must clear the flags before the traps return.
    gLongSink = gLongOne + gLongOne;  // an x87 flag left pending would trap here
    gSink = gOne + gOne;
    say("clean;");
    x87DivideOneByZero();  // and the traps are back
  });
  EXPECT_TRUE(std::regex_match(run.output, std::regex("guarded;clean;\r\nDivision by zero in .*\r\n<finish 1>")))
      << run.output;
  EXPECT_EQ(run.exitStatus, 1);
}

// A type of its own, so that the handler below catches just this throw.
struct EndOfRunUnwinding {};

TEST(FloatingPointTraps, ProgramLeftByAnExceptionEndsWithTrapsOff) {
  const ChildRun run = runInChild([] {
    const RunState state = startRun();
    VisibleRunControl runControl(state, displayNotShown(state));
    try {
      runWithFloatingPointTraps(runControl, [] { throw EndOfRunUnwinding{}; });
    } catch (const EndOfRunUnwinding&) {
      // With the traps still on, this division would end the child with an error report instead of
      // giving infinity.
      gSink = gOne / gZero;
      say(std::isinf(gSink) ? "off" : "?");
    }
  });
  EXPECT_EQ(run.output, "off");
  EXPECT_EQ(run.exitStatus, kBodyReturned);
}

TEST(FloatingPointTraps, ProgramThatReturnsEndsWithTrapsOff) {
  const ChildRun run = runInChild([] {
    const RunState state = startRun();
    VisibleRunControl runControl(state, displayNotShown(state));
    // An empty body covers the ordinary way out; the division after it checks the traps as in the
    // exception test.
    runWithFloatingPointTraps(runControl, [] {});
    gSink = gOne / gZero;
    say(std::isinf(gSink) ? "off" : "?");
  });
  EXPECT_EQ(run.output, "off");
  EXPECT_EQ(run.exitStatus, kBodyReturned);
}

// ---- clock ----

struct TimeOfDayCase {
  int hours, minutes, seconds, hundredths;
  float expected;
};

// Compared for exact equality, so the rounding itself is tested. 18:12:16.01 is 65536.01 s, and
// the nearest multiple of 1/128 is 65536.0078125; 23:59:59.99 likewise rounds to 86399 and
// 127/128.
TEST(SecondsFromTimeOfDay, HundredthsDividedAndRoundedToFloat) {
  const TimeOfDayCase cases[] = {
      {0, 0, 0, 0, 0.0F},
      {0, 0, 0, 1, 0.01F},
      {1, 2, 3, 45, 3723.45F},
      {12, 0, 0, 0, 43200.0F},
      {18, 12, 16, 1, 65536.0078125F},  // from here on floats step by 1/128 s
      {23, 59, 59, 99, 86399.9921875F},
  };
  for (const TimeOfDayCase& c : cases) {
    EXPECT_EQ(secondsFromTimeOfDay(c.hours, c.minutes, c.seconds, c.hundredths), c.expected)
        << c.hours << ":" << c.minutes << ":" << c.seconds << "." << c.hundredths;
  }
}

}  // namespace

}  // namespace orbitals
