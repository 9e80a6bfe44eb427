// The compare windows' part in the program: their document, frame and view classes
// given to the application before it starts.
#pragma once

void RegisterCompareWindows();
