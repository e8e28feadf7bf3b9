/*
 * Turns a failed open into one line of text for the user. OpenFailureText picks the wording from
 * the name, the error and whether a folder was meant, falls back on OpenFailureReason where it has
 * no closer reason, and passes names through ShownName. Its two openings are shared constants, so
 * IsOpenFailureText can tell such a line by its start alone.
 */
#include "engine/shell/open_failure.h"

#include <cerrno>
#include <cstring>

#include "engine/platform/platform.h"
#include "engine/shell/file_walk.h"

namespace datehunt {

namespace {

constexpr std::string_view kNotFound = "File not found: ";
constexpr std::string_view kCannotOpen = "Cannot open ";

}  // namespace

std::string ShownName(std::string_view name) {
  std::string shown;
  shown.reserve(name.size());
  for (const char c : name) {
    // Where char is signed, a byte such as 0xc3 would compare as negative and be escaped, which
    // would break up UTF-8 names.
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte != 0x7f) {
      shown.push_back(c);
      continue;
    }
    switch (c) {
      case '\n':
        shown += "\\n";
        break;
      case '\r':
        shown += "\\r";
        break;
      case '\t':
        shown += "\\t";
        break;
      default: {
        constexpr char kHex[] = "0123456789abcdef";
        shown += "\\x";
        shown.push_back(kHex[byte >> 4]);
        shown.push_back(kHex[byte & 0xf]);
      }
    }
  }
  return shown;
}

std::string OpenFailureReason(int error) {
  switch (error) {
    case platform::kErrorFifo:
      return "not a regular file but a FIFO (a named pipe)";
    case platform::kErrorDevice:
      return "not a regular file but a device";
    case platform::kErrorNotRegular:
      return "not a regular file";
    case kErrorFolderMoved:
      return "it was moved while its files were being listed";
    case kErrorNameHoldsLineEnd:
      return "its name holds a line end, which the one-line records of the reports cannot keep";
    case 0:
      return platform::ErrorText(ENOENT);
    default:
      return platform::ErrorText(error);
  }
}

std::string OpenFailureText(std::string_view name, int error, bool folder) {
  const std::string shown = ShownName(name);
  std::string reason;
  if (error == ENOENT || error == 0) {
    std::string target;
    // The link is looked up by the name as given, since the escaped form could name another file.
    if (platform::ReadSymbolicLink(std::string(name), target)) {
      reason = "it is a link to " + ShownName(target) + ", which does not exist";
    } else if (name == "-" && !folder) {
      reason = "no file has this name; standard input is not read as a source file";
    } else if (!folder) {
      return std::string(kNotFound) + shown;
    }
  }
  // Still empty for every other error, and for a missing folder that is no link, which gets the
  // text of ENOENT even when the error is 0.
  if (reason.empty()) reason = OpenFailureReason(error);
  return std::string(kCannotOpen) + (folder ? "the folder " : "") + shown + ": " + reason;
}

bool IsOpenFailureText(std::string_view text) {
  return text.starts_with(kNotFound) || text.starts_with(kCannotOpen);
}

}  // namespace datehunt
