// Rows of the compare windows' layout tables, written as the tables list them: the
// position reference, mode, alignment and position, the size reference, the size and
// the largest size, each a pair (horizontal, vertical); whatever a row leaves out is
// unset or empty. The row makers live with the tables themselves.
#pragma once

#include "controls/LayoutGroupTable.h"
