#pragma once

// The program's entry: sets up the application, creates the window set once,
// runs the event loop and returns the exit code.
int Korvelin(int argc, char *argv[]);
