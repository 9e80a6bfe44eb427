// The program's start: the application object's InitInstance, Run and ExitInstance
// over a Qt application made for it.
#pragma once

// Picks the offscreen platform when there is no display (unattended runs), makes the
// QApplication (or uses the one that exists), joins the message loop to it, then runs
// the application object: InitInstance, the loop (Run) and ExitInstance. Returns the
// exit code; a failed InitInstance still runs ExitInstance and returns its code.
int AfxWinMain(int argc, char** argv);
