#pragma once
// How the program ends: every way out stops the music, closes the display and finishes the trace.

// Registered by the parts that hold something the program must release on its way out.
void AddShutdownHook(void (*hook)());
// Runs the shut-down hooks once (later calls do nothing).
void RunShutdownHooks();
// Ends the program with this exit code, after the hooks, the display and the trace are done.
[[noreturn]] void ProgramExit(int code);
// Checks for a closed window or a termination signal and ends the program cleanly if so.
void CheckQuitRequest();
// Marks the start of a scene in the trace.
void TraceScene(int number, const char* name);
// A closed window or a termination signal asks the program to end at the next check.
void RequestQuit();
void InstallSignalHandlers();
// Reads the platform's options, opens the trace and installs the signal handlers.
void StartPlatform(int argc, char** argv);
