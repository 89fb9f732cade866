#pragma once

// The program's command line, for scripts and tests: "--pdf FICHIER", which writes the
// report's page without showing a window, from options for the main window's inputs run
// through the window's own handlers; "--lot PATIENTS.csv", the same for every row of a file;
// "--help" and "--version".

// True when the arguments ask for the command line rather than the window: any argument that
// is not one of Qt's own options (-platform, -style...).
bool DemandeLigneDeCommande(int argc, char *argv[]);

// Runs the command line on the offscreen platform, so that it needs no display. Exit code 0
// when done, 2 for a bad option or value (one French message on standard error), 1 when a
// file cannot be written (nothing of it is then left). Nothing on standard error otherwise.
int ExecuterLigneDeCommande(int argc, char *argv[]);
