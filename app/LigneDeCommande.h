#pragma once

// The program's command line, for scripts and tests: "--help" and "--pdf FICHIER", which
// writes the report's page without showing a window, from options for the main window's
// inputs run through the window's own handlers.

// True when the arguments ask for the command line rather than the window: any argument at all.
bool DemandeLigneDeCommande(int argc, char *argv[]);

// Runs the command line on the offscreen platform, so that it needs no display. Exit code 0
// when done, 2 for a bad option or value (the program's French message on standard error),
// 1 when the file cannot be written (nothing of it is then left).
int ExecuterLigneDeCommande(int argc, char *argv[]);
