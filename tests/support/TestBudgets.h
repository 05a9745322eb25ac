#pragma once

// Time budgets of tests that must hold on a loaded machine and in the sanitizer build, where
// work takes many times longer than on an idle machine. A budget that the work is meant to
// meet is generous, since it costs nothing when met.
namespace TestBudgets {

// A call that is answered: its time-out is not reached, so it may be long.
constexpr int AnsweredCallMs = 20000;
// A wait for something that comes (a request, a window, input taken): it ends when it comes,
// so its bound only ends a hang and may be long.
constexpr int ComingMs = 20000;
// How long a hang that a test makes (a server that falls silent or takes nothing) may last
// before the test ends it itself, where a bound of the program's of a few seconds should have
// ended it first: the work around that bound (a long statement made and sent, a session opened
// anew) takes many times as long on a busy machine, and the test still ends with its own
// message, naming the missing bound, well inside its time limit.
constexpr int HangEndMs = 60000;
// A call that is meant to time out, whose request must reach the server first over a new
// connection, its TLS handshake included.
constexpr int TimedOutCallMs = 2000;
// How many times as long as in the plain build a test's limits are in the sanitizer build,
// where every allocation's stack is unwound the slow way (test.sh) and the demo's commands take
// some ten times as long: CTest's and Qt Test's limits of a test program are that many
// times as long there (tarn_add_folder_tests), and so is a test's own bound on long work, which
// must end it with its message before them.
#ifdef __SANITIZE_ADDRESS__
constexpr int SanitizerLimitFactor = 4;
#else
constexpr int SanitizerLimitFactor = 1;
#endif

} // namespace TestBudgets
