// What the engine and dhbatch need from the operating system beyond standard C++. Each call has
// a POSIX version (platform_posix.cpp) and a Windows version (platform_windows.cpp); the rest of
// the code calls only these. File names and texts are bytes as the system gives them on POSIX,
// and UTF-8 on Windows, which is what std::filesystem makes of wide names there.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

namespace datehunt::platform {

// The longest name, in bytes, that the system takes whole: as a name to open, as the folder to
// start a program in, as the name a started program opens (PATH_MAX - 1 on POSIX, MAX_PATH - 1
// on Windows).
extern const size_t kLongestSystemName;

// The path named by NAME. On Windows NAME is read as UTF-8, as path::string() writes it; a plain
// conversion from a std::string would read it in another encoding there.
std::filesystem::path PathOf(const std::string& name);

// The calls that read a file or a folder (from OpenRegularFile to OpenFileInFolder, with
// RegularFileSize and FileIdentity) take a name of any length: one longer than the system takes
// whole (PATH_MAX on POSIX, MAX_PATH on Windows) is opened a stretch of folders at a time on
// POSIX and in its long form (\\?\C:\...) on Windows.

// The reasons, beside the errno values, why a name could not be opened for reading: it leads to
// a FIFO, to a device, or to something else that is neither a regular file nor a folder (a
// socket). A folder is EISDIR.
inline constexpr int kErrorFifo = -1;
inline constexpr int kErrorDevice = -2;
inline constexpr int kErrorNotRegular = -3;

// Opens PATH for binary reading when it is a regular file; nullptr otherwise. A FIFO or a
// device named as a file is refused at once instead of waiting for a writer.
std::FILE* OpenRegularFile(const std::string& path);

// A regular file open for reading by OpenFileForReading, with what the system told of it when
// it was opened.
struct ReadableFile {
  int fd = -1;             // a POSIX descriptor; on Windows one of the C runtime's
  std::uint64_t size = 0;  // 0 when the system gives none (the files of /proc)
  // The modification time as ModifiedTime tells it, taken at the open: what a reader compares
  // with ModifiedTime at its end to see whether the file changed while it was read.
  std::filesystem::file_time_type modified{};
  // When the open failed: an errno value (ENOENT: nothing has the name), or kErrorFifo,
  // kErrorDevice or kErrorNotRegular.
  int error = 0;
};

// Opens PATH for reading when it is a regular file, in as few calls to the system as it takes;
// false otherwise, with FILE.error set (a FIFO or a device named as a file is refused at once,
// as by OpenRegularFile). The descriptor is closed with CloseFile.
bool OpenFileForReading(const std::string& path, ReadableFile& file);

// Whether PATH leads to a folder (a link to one is followed).
bool IsFolder(const std::string& path);

// 0 when PATH leads to a file or a folder of any kind (a link is followed), else the errno value
// why not (ENOENT: nothing has the name).
int CheckName(const std::string& path);

// Whether PATH names a symbolic link, and then the name it holds in TARGET.
bool ReadSymbolicLink(const std::string& path, std::string& target);

// A folder open for reading its entries: a descriptor on POSIX, its long-form path on Windows.
// A walk holds one folder at a time and moves down and up from it, so that no name of the tree
// is handed to the system whole and a tree of any depth is walked.
struct FolderHandle {
  int fd = -1;
  std::string path;  // Windows: the folder's long form, in UTF-8
  std::uint64_t device = 0;
  std::uint64_t inode = 0;  // 0 where the system gives none (Windows)
};

// One entry of a folder.
struct FolderEntry {
  std::string name;
  bool folder = false;  // a folder, not a link to one
  bool file = false;    // a regular file, or a link to one
};

// Opens the folder PATH, following a link: 0, or an errno value (ENOTDIR when it is no folder).
int OpenFolder(const std::string& path, FolderHandle& folder);
// Opens the folder NAME in PARENT without following a link: 0, or an errno value.
int OpenSubfolder(const FolderHandle& parent, const std::string& name, FolderHandle& folder);
// Opens the folder that holds FOLDER: 0, or an errno value.
int OpenParentFolder(const FolderHandle& folder, FolderHandle& parent);
// Whether A and B are one folder, by device and inode (always true where there are none).
bool SameFolder(const FolderHandle& a, const FolderHandle& b);
void CloseFolder(FolderHandle& folder);
// The entries of FOLDER but . and ..: 0, or an errno value.
int ReadFolder(const FolderHandle& folder, std::vector<FolderEntry>& entries);
// Opens the file NAME of FOLDER as OpenFileForReading opens a file.
bool OpenFileInFolder(const FolderHandle& folder, const std::string& name, ReadableFile& file);

// Reads up to SIZE bytes of FD into BUFFER: the count read, 0 at the end of the file. When the
// read failed, ERROR is set to its errno value.
size_t ReadFromFile(int fd, void* buffer, size_t size, int& error);

void CloseFile(int fd);

// The modification time of the open file FD now, to compare with ReadableFile::modified or with
// another call for the same file (the file's own time on Windows, which the time of its
// directory entry can lag behind while it is written); false when the system does not tell.
bool ModifiedTime(int fd, std::filesystem::file_time_type& modified);

// The size of PATH when it is a regular file, else 0, in one call to the system.
std::uint64_t RegularFileSize(const std::string& path);

// Puts the read position of FD, opened by OpenFileForReading, at OFFSET. 0, or an errno value.
int SeekDescriptor(int fd, std::uint64_t offset);

// The character of each byte of the one-byte code page NAME, as a Unicode code point, -1 for a
// byte that stands for none. NAME is a code page the system converts: on POSIX any name iconv
// knows ("IBM037", "IBM1140", "CP1252"); on Windows "IBMnnn" or "CPnnn" naming one of its code
// pages (IBM273 is its 20273, as for the other EBCDIC pages it numbers from 20000). False when
// the system knows no such code page.
bool CodePageCharacters(const std::string& name, std::array<long, 256>& code_points);

// The size that the regular file FILE has now, in bytes; 0 when the system gives none (the files
// of /proc).
std::uint64_t FileSize(std::FILE* file);

// Creates a new file beside PATH, named PATH, MARK and six characters that make it unique, open
// for binary writing, with the permissions PATH has (or an ordinary new file would get). Sets
// TEMP_PATH; nullptr with ERROR (an errno value) when no file could be made.
std::FILE* CreateFileBeside(const std::string& path, const std::string& mark,
                            std::string& temp_path, int& error);

// Where the bytes of a file that the user names (dhbatch --output FILE, a list of the data
// directory) go. A regular file, a missing name or a directory is replaced: TARGET is NAME, and
// the bytes are written beside it and renamed over it. A symbolic link leads to its last target,
// which is TARGET, replaced or created the same way, the link kept. A FIFO, a device, a socket
// or a descriptor of the process (/dev/stdout, /dev/fd/N, /proc/self/fd/N; NUL or CON on
// Windows) is written AS_IS, TARGET then naming it. ERROR is ELOOP for a loop of links, else 0.
struct OutputTarget {
  bool as_is = false;
  std::string target;
  int error = 0;
};
OutputTarget ResolveOutput(const std::string& name);

// Opens TARGET, which ResolveOutput said is written as it is, for binary writing, without
// creating, cutting or renaming anything: a descriptor of the process is written through a copy
// of it, where it stands (an append stays an append). nullptr with ERROR (an errno value) when
// it cannot be opened.
std::FILE* OpenAsIs(const std::string& target, int& error);

// Puts FROM in the place of TO in one step, replacing TO when it exists. 0, or an errno value.
int RenameOver(const std::string& from, const std::string& to);

// Swaps the files FROM and TO in one step: each name then leads to the other's file. Unlike a
// rename over TO, this makes the system write nothing of FROM to disk first (ext4 does so when a
// rename replaces a file). 0, or an errno value: ENOENT when either is missing, and EINVAL,
// ENOSYS or ENOTSUP where the system or the file system has no such call (always on Windows).
int ExchangeFiles(const std::string& from, const std::string& to);

// A number that tells the file at PATH apart from every other file of its directory while both
// exist (its inode number); 0 when PATH is missing or the system gives none (Windows).
std::uint64_t FileIdentity(const std::string& path);

// Writes the SIZE bytes at DATA to FILE, after what its stdio buffer holds, straight to the
// system where it can (POSIX), so that a large piece is not copied through the buffer first. 0,
// or the errno value of the failure.
int WriteThrough(std::FILE* file, const char* data, std::size_t size);

// Writes what the system holds of FILE's bytes to disk (its stdio buffer is flushed first), so
// that they survive a crash. 0, or an errno value.
int FlushToDisk(std::FILE* file);

// Puts the position of FILE, open for reading, at OFFSET. 0, or an errno value.
int SeekFile(std::FILE* file, std::uint64_t offset);

// Cuts the file FILE, open for writing, back to its first LENGTH bytes (its stdio buffer is
// flushed first) and puts its position at the new end. 0, or an errno value.
int TruncateFile(std::FILE* file, std::uint64_t length);

// Writes the entries of the directory DIR to disk, so that a rename in it survives a crash. 0, or
// an errno value. FLUSHED says whether anything was written: Windows has no flush of a directory
// (its rename writes through instead), and there this only sets FLUSHED false.
int FlushDirectoryToDisk(const std::string& dir, bool& flushed);

// Removes the file PATH; a missing file is no error.
void RemoveFile(const std::string& path);

// The number of the running process, and whether the process numbered PID is running now.
long ProcessId();
bool ProcessExists(long pid);

// Takes an exclusive lock on the file PATH (created when missing) without waiting: 0 with HANDLE
// set, EWOULDBLOCK while another process holds it, or another errno value. The lock is advisory
// on POSIX (flock); it ends with UnlockFile or with the process, however that ends.
int TryLockFile(const std::string& path, std::intptr_t& handle);
void UnlockFile(std::intptr_t handle);

// A folder held by the process that made or took it and by every process it is handed to: the
// hold (an flock of the folder on POSIX) ends with the last of them, however that ends, so that a
// run can tell a folder whose cleaner was killed from one that a cleaner is still freeing.
struct HeldFolder {
  std::string name;           // its name in its parent folder
  std::intptr_t handle = -1;  // POSIX: a descriptor of the folder
};
// Creates the folder PARENT/PREFIX followed by six characters that make it unique, readable by
// its owner only, and holds it: 0 with FOLDER set, or an errno value.
int MakeHeldFolder(const std::string& parent, const std::string& prefix, HeldFolder& folder);
// Holds the folder PARENT/NAME, not a link to one, without waiting: 0 with FOLDER set,
// EWOULDBLOCK while another process holds it, or another errno value.
int HoldFolder(const std::string& parent, const std::string& name, HeldFolder& folder);
// Lets go of FOLDER's hold in this process.
void ReleaseFolder(HeldFolder& folder);
// Gives the file FROM the second name TO (a hard link), in one step: 0, or an errno value
// (ENOSYS on Windows).
int LinkFile(const std::string& from, const std::string& to);
// Starts a detached cleaner, a process of the lowest CPU and I/O priority that holds FOLDERS (all
// in PARENT), removes from each the regular files whose names REMOVABLE accepts, then each folder
// that is left empty, and ends. It keeps no other descriptor of this process (neither a lock nor
// the standard streams). This process lets go of the holds and waits for nothing but the start:
// 0 with FOLDERS emptied, or an errno value with FOLDERS kept (ENOSYS on Windows, where there is
// no such process). REMOVABLE runs in the cleaner, a fork of a process that may have threads: it
// may look at its argument only.
int StartCleaner(const std::string& parent, std::vector<HeldFolder>& folders,
                 bool (*removable)(const char* name));

// The signals that cancel a run: Ctrl-C, SIGTERM and SIGHUP (Ctrl-C, Ctrl-Break and SIGTERM on
// Windows). CatchCancelSignals installs HANDLER for each that the process was not started with
// ignored (nohup); RestoreCancelSignals puts back what was there before.
void CatchCancelSignals(void (*handler)(int));
void RestoreCancelSignals();
// From within a cancel handler: ends the program as the signal SIG ends it.
void EndBySignal(int sig);

// A write to a pipe whose reader has gone fails with EPIPE instead of ending the program by
// SIGPIPE, so that the program ends as it chooses. Windows has no such signal; there the write
// fails as it is.
void IgnoreBrokenPipeSignal();
// Whether the write that has just failed with ERR (its errno) found the reader of its pipe gone:
// EPIPE, or on Windows the system's own codes for it, which the C runtime gives as EINVAL.
bool ReaderGone(int err);

// T as calendar fields, in UTC or in the local time zone.
std::tm CalendarTime(std::time_t t, bool utc);

// The path of the running program; empty when the system does not tell.
std::filesystem::path ExecutablePath();

// The program's arguments: ARGV as given on POSIX; on Windows the wide command line in UTF-8,
// so that a name outside the ANSI code page survives.
std::vector<std::string> CommandLineArguments(int argc, char** argv);

// The value of the environment variable NAME; empty when it is not set.
std::string EnvironmentValue(const char* name);

// The system's text for the error number ERROR, as strerror gives it, but safe on any thread.
std::string ErrorText(int error);

// Whether STREAM is a terminal (a console window on Windows).
bool IsTerminal(std::FILE* stream);

// Hands the memory that the allocator holds free, in every thread's pool, back to the system.
// It keeps what the threads freed for their next allocations otherwise; the call costs a walk
// over the free blocks, so it is made now and then, off any loop that allocates.
void ReturnFreeMemory();

// Standard output and standard error carry the program's bytes unchanged: no CR is put before
// an LF, so a report printed to a file is the same file on every system. A console shows the
// ANSI escape that clears a line as a terminal does.
void PrepareStandardStreams();

}  // namespace datehunt::platform
