#pragma once

class TForm1;
class TFormuleForm;
class TProposForm;
class TQuickReportImage;

// The window set, created once at start-up and alive until the program ends.
extern TForm1 *Form1;
extern TProposForm *ProposForm;
extern TFormuleForm *FormuleForm;
extern TQuickReportImage *QuickReportImage;

// Creates the four forms in their order (the main window first, hidden ones
// after it) and destroys them, last created first.
void CreerLesFiches();
// The three hidden forms alone, in their order, once the main window exists.
void CreerLesFichesCachees();
// The main window and the report alone, for a page made without a window.
void CreerLesFichesDuRapport();
void DetruireLesFiches();

// The program's entry: sets up the application, creates the window set,
// runs the event loop and returns the exit code.
int Korvelin(int argc, char *argv[]);
