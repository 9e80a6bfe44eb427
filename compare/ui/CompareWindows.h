// The compare windows' part in the program: their document, frame and view classes
// given to the application before it starts.
#pragma once

void RegisterCompareWindows();
// The menu and keys of a file-compare tab (resource IDR_FILECOMPARE), kept in the
// program by this call.
void LinkCompareWindowResources();
