// The parse of a code-oriented compare: every buffer is parsed at once on a worker
// thread of its own, and the calling (user-interface) thread waits for all of them
// before anything reads the trees.
#pragma once

#include <vector>

class CBaseTextBufferEx;

// Each worker reads only its own buffer's lines and writes only that buffer's tree
// and line fields. A message a failed parse shows is carried to the user-interface
// thread, which answers it while it waits. The parse options are read from the
// settings once, here, for all workers. A buffer whose worker cannot be started is
// parsed on the calling thread instead. Null buffers are skipped.
void ParseBuffersInBackground(const std::vector<CBaseTextBufferEx*>& buffers);
