// Why a file named for reading could not be opened, in the words that the scan's progress lines,
// `dhbatch files add` and the viewer all use: "File not found: NAME" for a name that nothing
// has, else "Cannot open NAME: REASON" with the system's reason.
#pragma once

#include <string>
#include <string_view>

namespace datehunt {

// The reason, beside the errno values and those of the platform, of a name that holds a line
// end: the one-line records of the reports cannot keep it, so such a file is not opened.
inline constexpr int kErrorNameHoldsLineEnd = -30;

// NAME as a message shows it: a control character (a line end, a tab) as its C escape (\n, \t,
// \x1b), so that the message stays one line and the name can be read; every other byte as it is.
std::string ShownName(std::string_view name);

// The reason of ERROR: the system's text of an errno value, or the words for the platform's
// reasons (a FIFO, a device) and for kErrorNameHoldsLineEnd.
std::string OpenFailureReason(int error);

// The text for the file NAME that could not be opened for reading because of ERROR:
// - "File not found: NAME" when nothing has the name (ENOENT, or 0 when no reason is known);
// - "Cannot open NAME: REASON" otherwise, where a link that leads nowhere, and "-" (which is
//   no name for standard input here), say so;
// - for a FOLDER of a walk, "Cannot open the folder NAME: REASON".
std::string OpenFailureText(std::string_view name, int error, bool folder = false);

// Whether TEXT, a progress line or message, tells of a file that could not be opened.
bool IsOpenFailureText(std::string_view text);

}  // namespace datehunt
