// dhbatch's writes to standard output. A reader that has gone (`dhbatch results | head -1`) ends
// the program at once, with exit status 2 and no message, as it ends the writer of a pipeline.
#pragma once

#include <string_view>

namespace datehunt::batch {

// Writes BYTES to standard output; false when the write failed for any reason but the reader
// having gone, which ends the program there and then.
bool WriteStandardOutput(std::string_view bytes);

// LINE and a line end, as WriteStandardOutput writes them.
bool WriteStandardOutputLine(std::string_view line);

// Right after a write to standard output failed with ERR (its errno): ends the program with exit
// status 2 and no message when the reader of the pipe has gone (platform::ReaderGone); returns
// otherwise.
void EndIfReaderGone(int err);

}  // namespace datehunt::batch
