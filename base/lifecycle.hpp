// SPDX-License-Identifier: MIT
#pragma once
// How the program ends. Every way out is one call of EndProgram: the shut-down hooks run once
// (the music stops and its output is completed, the window closes, the trace gets its exit
// line), then the one message line is written, then the process exits with the code.
#include <chrono>
#include <string>

#include "base/exit_codes.hpp"

// Where EndProgram writes its message line.
enum class MessageStream { kNone, kOut, kErr };

// Registered by the parts that hold something the program must release on its way out; they run
// in the reverse order of registration. Each hook is registered once: registering it again
// changes nothing, so a part registers whenever it opens what the hook releases. A hook must not
// call EndProgram; a hook that fails to complete an output reports it with ReportCloseFailure.
void AddShutdownHook(void (*hook)());

// Ends the program: hooks, then `text` (written as it stands, line ending included) to `stream`,
// then exit with `code`. The text of a success on standard output (--help, say) is written before
// the hooks instead: when it cannot be written, the program ends as an output failure (code 5,
// one line on standard error), since a failed write is never a success.
[[noreturn]] void EndProgram(ExitCode code, MessageStream stream = MessageStream::kNone,
                             const std::string& text = {});

// Called from a shut-down hook whose output could not be completed: a run that was ending with
// code 0 ends with this code and text instead, because a failed write is never a success. A run
// already ending with a failure of its own keeps that failure's code and text.
void ReportCloseFailure(ExitCode code, MessageStream stream, const std::string& text);

// A harness that runs the program's parts in-process many times (the fuzz targets) takes the end
// of the program here: after the hooks, `handler` receives the code and the message text in place
// of the message being written and the process exiting, and the program's end state is cleared
// for the next run. It must not return (it throws). Null: the process exits.
using ExitHandler = void (*)(int code, const std::string& text);
void SetExitHandler(ExitHandler handler);

// A line for standard error written after the end message (`text` includes its line ending):
// the way out of what the message reports.
void AddEndingNote(const std::string& text);

// In a forked copy of the process that computes ahead for the player: the program ends there
// at once through `end`, without the shut-down hooks (the window, the music and the outputs
// belong to the process it was copied from). `end` must not return.
void EndForkedCopyWith(void (*end)(int code));

// The code the program is ending with, as far as it is known: for the trace's exit line.
int EndingCode();
// True while EndProgram runs the hooks.
bool ProgramEnding();
// True on the way out of a program that ended by itself with success (the run came to its end,
// or to the end of what it was asked for), neither asked to end nor failing; a close failure a
// hook reports since changes nothing of it.
bool EndingComplete();

// A closed window or a termination signal asks the program to end; CheckQuitRequest ends it
// (exit code 0) at the next check.
void RequestQuit();
void CheckQuitRequest();
// True once the program has been asked to end (blocking calls give up when it is).
bool QuitRequested();
// When it was asked to end: the program is gone within a second of it, whatever it waits for.
std::chrono::steady_clock::time_point QuitRequestTime();
