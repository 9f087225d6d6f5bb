// The program entry: builds the whole program, runs its message loop and
// tears it down again; the result is the process's exit code (0 normal,
// 1 settings unreadable, 6 command-line operation, 7 handed over, 10 the
// engine's options window is open).
#pragma once

int programEntry(int argc, char **argv);
