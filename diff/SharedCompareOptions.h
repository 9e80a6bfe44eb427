// The one set of compare options of the process and the one line hasher over it. The
// compare documents and the engine read these options; the code-object trees (also on
// the parse workers) hash their lines with this hasher, so that an option changed after
// start-up reaches both at once.
#pragma once

#include "diff/CompareOptions.h"

class CAppSettings;
class CEngineLineHasher;

// The options of every compare of the process. The first call installs the hasher over
// them when no other hasher is installed (a test, a tool without the start-up services).
TCompareOptions& SharedCompareOptions();
// The engine's hasher over SharedCompareOptions(); start-up installs it.
const CEngineLineHasher& SharedLineHasher();

// Fills the options from the settings object. The parse workers match ignore
// expressions with the options: they get a copy of the enabled expressions, not the
// settings object, which belongs to the user-interface thread.
void LoadCompareOptions(const CAppSettings& settings, TCompareOptions& options);
