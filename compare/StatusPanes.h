// The status-bar panes the compare documents and reports read and write.
#pragma once

#include "platform/base/WinTypes.h"

// "Total diff blocks %d": the number of difference blocks of the last compare.
const UINT STATUS_PANE_TOTAL_DIFF_BLOCKS = 311;
