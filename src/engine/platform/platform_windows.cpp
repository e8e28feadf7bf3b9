// The Windows versions of the platform calls.
#ifdef _WIN32

#include <fcntl.h>
#include <io.h>
#include <malloc.h>
#include <sys/stat.h>
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <string>

#include "engine/platform/platform.h"

namespace datehunt::platform {

namespace {

// The errno value nearest to a Win32 error, so that messages read as they do elsewhere.
int ErrnoOf(DWORD error) {
  // Only the errors worth telling apart get a value of their own; the rest, ERROR_SUCCESS among
  // them, come out as EIO. The result is therefore never 0, and callers can use 0 for success.
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return EACCES;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_WRITE_PROTECT:
      return EROFS;
    default:
      return EIO;
  }
}

// Shared by all threads that make temporary names. The atomic increment gives two calls at the
// same time different numbers.
std::atomic<unsigned> temp_counter{0};

std::wstring Wide(const std::string& text) {
  // The conversion call treats a length of 0 as an error, so empty text is answered here.
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  // The usual two calls: the first only counts the wide characters, the second fills a buffer of
  // that size. With flags of 0, malformed UTF-8 is replaced rather than refused, so a bad name
  // turns into one that is not found.
  int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
  std::wstring wide(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), n);
  return wide;
}

std::string Utf8(const wchar_t* text) {
  // The length of -1 makes the system count the terminating null too: "ab" gives n = 3. So 1 means
  // empty text and 0 a failure, and both return an empty string.
  int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (n <= 1) return {};
  std::string utf8(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8.data(), n, nullptr, nullptr);
  utf8.pop_back();  // the terminating null
  return utf8;
}

// A name as long as this or longer is handed to the system in its long form: MAX_PATH less
// room for the 8.3 name a folder's create needs.
constexpr size_t kLongFormFrom = MAX_PATH - 12;

// PATH in its long form (\\?\C:\..., \\?\UNC\server\...), which the system takes at any
// length; a device name (CON, \\.\...) stays as it is.
std::wstring LongForm(const std::wstring& path) {
  // Already in long form or a device name. Another prefix would make the name invalid.
  if (path.rfind(L"\\\\?\\", 0) == 0 || path.rfind(L"\\\\.\\", 0) == 0) return path;
  // With no buffer the call returns the size needed including the null, while the second call
  // returns the length without it: 7 and then 6 for C:\a\b. A second result that does not fit
  // means the full name grew between the calls, and PATH is then used as given.
  DWORD n = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (n == 0) return path;
  std::wstring full(n, L'\0');
  n = GetFullPathNameW(path.c_str(), n, full.data(), nullptr);
  if (n == 0 || n >= full.size()) return path;
  full.resize(n);
  // A plain name such as NUL only shows itself as a device once it is made full, so the test is
  // repeated on the result.
  if (full.rfind(L"\\\\.\\", 0) == 0) return path;
  if (full.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

// The wide name of PATH to hand to the system: its long form when it is long.
std::wstring SystemName(const std::string& path) {
  std::wstring wide = Wide(path);
  // With MAX_PATH at 260 the long form starts at 248 characters. Shorter names go through
  // unchanged, so the system resolves them in the usual way.
  return wide.size() >= kLongFormFrom ? LongForm(wide) : wide;
}

// Why the file of ATTRIBUTES (INVALID_FILE_ATTRIBUTES after a failed look, with ERROR) is not one
// to read; 0 when it is a file on disk.
int UnreadableReason(DWORD attributes, DWORD error) {
  // ERROR counts only here. Callers may pass a stale GetLastError value along with good
  // attributes.
  if (attributes == INVALID_FILE_ATTRIBUTES) return ErrnoOf(error);
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return EISDIR;
  if ((attributes & FILE_ATTRIBUTE_DEVICE) != 0) return kErrorDevice;
  return 0;
}

// Opens the file NAME (a system name) for reading as OpenFileForReading does.
// TIME, in 100 ns ticks from 1601, on the clock of std::filesystem.
std::filesystem::file_time_type FileTimeOf(const FILETIME& time) {
  constexpr std::int64_t kTicksTo1970 = 116444736000000000;
  // The two halves join into one 64-bit count before the shift to 1970, and a time before 1970
  // comes out negative. One second after the start of 1970 leaves 10,000,000 ticks, which times
  // 100 is 1,000,000,000 ns.
  const std::int64_t ticks =
      static_cast<std::int64_t>((static_cast<std::uint64_t>(time.dwHighDateTime) << 32) |
                                time.dwLowDateTime) -
      kTicksTo1970;
  return std::chrono::file_clock::from_sys(
      std::chrono::sys_time<std::chrono::nanoseconds>(std::chrono::nanoseconds(ticks * 100)));
}

// Looks at the name first, then at the opened descriptor, since the name may stand for something
// else by the time of the open. On failure only file.error is set; on success the caller owns
// file.fd and ends it with CloseFile.
bool OpenSystemName(const std::wstring& name, ReadableFile& file) {
  // Names such as CON or NUL are devices in every folder: only a file on disk is read.
  const DWORD attributes = GetFileAttributesW(name.c_str());
  if (int err = UnreadableReason(attributes, GetLastError()); err != 0) {
    file.error = err;
    return false;
  }
  // Binary mode keeps CR LF pairs and a Ctrl-Z byte as they are in the file, so that offsets and
  // sizes agree with the disk. _O_NOINHERIT keeps the descriptor out of child processes.
  const int fd = _wopen(name.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
  if (fd < 0) {
    file.error = errno != 0 ? errno : EIO;
    return false;
  }
  struct _stat64 st {};
  const DWORD type = GetFileType(reinterpret_cast<HANDLE>(_get_osfhandle(fd)));
  if (type != FILE_TYPE_DISK || _fstat64(fd, &st) != 0) {
    // The type decides first; errno is used only when the file is on disk and _fstat64 was the
    // call that failed.
    file.error = type == FILE_TYPE_PIPE   ? kErrorFifo
                 : type == FILE_TYPE_CHAR ? kErrorDevice
                 : type != FILE_TYPE_DISK ? kErrorNotRegular
                                          : (errno != 0 ? errno : EIO);
    _close(fd);
    return false;
  }
  file.fd = fd;
  file.error = 0;
  file.size = st.st_size > 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
  file.modified = {};
  // The time of the open file, to 100 ns, whatever the length of its name: _fstat64 keeps whole
  // seconds, and a one-byte edit within the second of the scan would read as no change.
  FILETIME written;
  // A failure here is not a failed open: the file stays readable, with the default time set above.
  if (GetFileTime(reinterpret_cast<HANDLE>(_get_osfhandle(fd)), nullptr, nullptr, &written)) {
    file.modified = FileTimeOf(written);
  }
  return true;
}

// NAME in the folder at the long-form path FOLDER.
std::wstring Below(const std::string& folder, const std::string& name) {
  std::wstring wide = Wide(folder);
  if (wide.empty() || wide.back() != L'\\') wide.push_back(L'\\');
  return wide + Wide(name);
}

// FOLDER at the long-form path WIDE, when that is a folder: 0, or an errno value. FOLLOW: a link
// to a folder is taken too.
int TakeFolder(const std::wstring& wide, bool follow, FolderHandle& folder) {
  // No system handle is opened: a folder is held by its path alone. An fd of 0 only marks it as
  // taken, and device and inode stay 0. A folder renamed in the meantime is therefore no longer
  // found under its handle.
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return ErrnoOf(GetLastError());
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return ENOTDIR;
  // A reparse point covers junctions as well as symbolic links. Refusing both keeps a walk down
  // the tree from running in circles.
  if (!follow && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return ELOOP;
  folder.fd = 0;
  folder.path = Utf8(wide.c_str());
  folder.device = 0;
  folder.inode = 0;
  return 0;
}

}  // namespace

// MAX_PATH counts the terminating null, so 259 characters are left for the name.
const size_t kLongestSystemName = MAX_PATH - 1;

std::filesystem::path PathOf(const std::string& name) {
  // A path built from a plain char string would be read in the process's code page; char8_t marks
  // the bytes as UTF-8.
  return std::filesystem::path(std::u8string(name.begin(), name.end()));
}

bool CodePageCharacters(const std::string& name, std::array<long, 256>& code_points) {
  std::string lower;
  for (char c : name) lower.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
  std::string digits;
  // The longer prefix comes first: with "ibm" ahead of it, "ibm-037" would leave "-037" and be
  // refused. As it is, "IBM-037" gives "037" and page 37.
  for (const char* prefix : {"ibm-", "ibm", "cp"}) {
    const std::string p(prefix);
    if (lower.compare(0, p.size(), p) == 0) {
      digits = lower.substr(p.size());
      break;
    }
  }
  // Five digits at most keep the number at 99999 or less, so std::stoul cannot throw for its
  // range, nor for text that is not a number.
  if (digits.empty() || digits.size() > 5 ||
      digits.find_first_not_of("0123456789") != std::string::npos) {
    return false;
  }
  UINT page = static_cast<UINT>(std::stoul(digits));
  // The EBCDIC pages that Windows numbers from 20000.
  for (UINT ebcdic : {273u, 277u, 278u, 280u, 284u, 285u, 290u, 297u, 420u, 423u, 424u, 833u, 838u,
                      871u, 880u, 905u, 924u}) {
    // 273 becomes 20273, for example. A page that has been moved is above 20000 and matches no
    // later number in the list. Page 37 is not in the list and keeps its number.
    if (page == ebcdic) page += 20000;
  }
  // False also for a page that this system does not have installed. code_points is untouched on
  // every false return.
  if (IsValidCodePage(page) == 0) return false;
  for (unsigned b = 0; b < 256; ++b) {
    const char in = static_cast<char>(b);
    wchar_t out[2];
    // Each byte is converted alone, so the lead byte of a two-byte character fails and is marked
    // -1. The room for two units lets a byte that yields a pair be told from one that yields a
    // single character; it is marked -1 as well.
    const int n = MultiByteToWideChar(page, MB_ERR_INVALID_CHARS, &in, 1, out, 2);
    code_points[b] = n == 1 ? static_cast<long>(out[0]) : -1;
  }
  return true;
}

std::FILE* OpenRegularFile(const std::string& path) {
  // Names such as CON or NUL are devices in every folder: only a file on disk is read.
  const std::wstring name = SystemName(path);
  DWORD attributes = GetFileAttributesW(name.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES ||
      (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0) {
    return nullptr;
  }
  std::FILE* f = _wfopen(name.c_str(), L"rb");
  if (f == nullptr) return nullptr;
  // The second look is at the open file itself, in case the name changed its meaning after the
  // attributes were read.
  if (GetFileType(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(f)))) != FILE_TYPE_DISK) {
    std::fclose(f);
    return nullptr;
  }
  return f;
}

bool OpenFileForReading(const std::string& path, ReadableFile& file) {
  return OpenSystemName(SystemName(path), file);
}

bool ModifiedTime(int fd, std::filesystem::file_time_type& modified) {
  // The time of the open file itself; the time of a directory entry can lag behind it.
  const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  FILETIME written{};
  if (handle == INVALID_HANDLE_VALUE || !GetFileTime(handle, nullptr, nullptr, &written)) {
    return false;
  }
  modified = FileTimeOf(written);
  return true;
}

bool IsFolder(const std::string& path) {
  // The attributes of a link to a folder include the directory bit, so such a link counts as a
  // folder here.
  const DWORD attributes = GetFileAttributesW(SystemName(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

int CheckName(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(SystemName(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES ? 0 : ErrnoOf(GetLastError());
}

bool ReadSymbolicLink(const std::string& path, std::string& target) {
  std::error_code ec;
  const std::filesystem::path link(SystemName(path));
  // The error code is not looked at: a name that is missing or cannot be read does not have the
  // type of a link, and gives false.
  if (!std::filesystem::is_symlink(std::filesystem::symlink_status(link, ec))) return false;
  const std::filesystem::path to = std::filesystem::read_symlink(link, ec);
  if (ec) return false;
  // The text stored in the link, which may be relative to the folder that holds the link. Nothing
  // is resolved here.
  target = Utf8(to.c_str());
  return true;
}

int OpenFolder(const std::string& path, FolderHandle& folder) {
  // The long form is taken whatever the length, because names are added to this path later without
  // another conversion. A link is followed here, unlike in OpenSubfolder: the folder asked for by
  // name may be one.
  return TakeFolder(LongForm(Wide(path)), true, folder);
}

int OpenSubfolder(const FolderHandle& parent, const std::string& name, FolderHandle& folder) {
  return TakeFolder(Below(parent.path, name), false, folder);
}

int OpenParentFolder(const FolderHandle& folder, FolderHandle& parent) {
  std::wstring wide = Wide(folder.path);
  if (!wide.empty() && wide.back() == L'\\') wide.pop_back();
  const size_t last = wide.find_last_of(L'\\');
  if (last == std::wstring::npos || last < 4) return ENOENT;
  wide.resize(last);
  if (!wide.empty() && wide.back() == L':') wide.push_back(L'\\');  // a drive's root
  return TakeFolder(wide, true, parent);
}

bool SameFolder(const FolderHandle& a, const FolderHandle& b) {
  // The path is the only field that tells two folders apart here, as TakeFolder sets device and
  // inode to 0.
  return a.path == b.path;
}

void CloseFolder(FolderHandle& folder) {
  folder.fd = -1;
}

// Adds to ENTRIES without clearing it. After an error partway, the entries read so far stay in the
// list.
int ReadFolder(const FolderHandle& folder, std::vector<FolderEntry>& entries) {
  WIN32_FIND_DATAW found;
  const std::wstring pattern = Below(folder.path, "*");
  HANDLE find =
      FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
  if (find == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    // A folder normally lists at least "." and "..", but an empty drive root has neither; finding
    // nothing is then an empty folder, not an error.
    return error == ERROR_FILE_NOT_FOUND ? 0 : ErrnoOf(error);
  }
  int err = 0;
  do {
    const std::wstring name = found.cFileName;
    // In a do loop, continue goes to the condition, so the next entry is still fetched.
    if (name == L"." || name == L"..") continue;
    const DWORD attributes = found.dwFileAttributes;
    FolderEntry entry;
    entry.name = Utf8(name.c_str());
    // A link to a folder is neither folder nor file, so a caller going by these two flags passes
    // it over. A link to a file still counts as a file.
    entry.folder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
                   (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
    entry.file = (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0;
    entries.push_back(std::move(entry));
  } while (FindNextFileW(find, &found));
  // Has to be read before FindClose, which may change the last error.
  if (const DWORD error = GetLastError(); error != ERROR_NO_MORE_FILES) err = ErrnoOf(error);
  FindClose(find);
  return err;
}

bool OpenFileInFolder(const FolderHandle& folder, const std::string& name, ReadableFile& file) {
  return OpenSystemName(Below(folder.path, name), file);
}

size_t ReadFromFile(int fd, void* buffer, size_t size, int& error) {
  // At most 1 GiB is read at a time, because _read returns its count as an int. A request for 3
  // GiB thus gives 1 GiB at most, and the caller has to ask again for the rest.
  const unsigned int want = size > 0x40000000 ? 0x40000000u : static_cast<unsigned int>(size);
  const int n = _read(fd, buffer, want);
  if (n >= 0) return static_cast<size_t>(n);
  // ERROR is written only on failure. A return of 0 with ERROR unchanged is the end of the file,
  // so the caller should clear it beforehand.
  error = errno != 0 ? errno : EIO;
  return 0;
}

void CloseFile(int fd) {
  if (fd >= 0) _close(fd);
}

std::uint64_t RegularFileSize(const std::string& path) {
  std::error_code error;
  const std::filesystem::path p(SystemName(path));
  // Anything but a regular file, a missing one included, gives 0, the same as an empty file.
  if (!std::filesystem::is_regular_file(p, error)) return 0;
  const std::uintmax_t size = std::filesystem::file_size(p, error);
  return error ? 0 : static_cast<std::uint64_t>(size);
}

int SeekDescriptor(int fd, std::uint64_t offset) {
  return _lseeki64(fd, static_cast<__int64>(offset), SEEK_SET) >= 0 ? 0 : errno;
}

std::uint64_t FileSize(std::FILE* file) {
  struct _stat64 st {};
  // Asks the system, so bytes still in the stream's buffer are not counted.
  if (_fstat64(_fileno(file), &st) != 0 || st.st_size <= 0) return 0;
  return static_cast<std::uint64_t>(st.st_size);
}

std::FILE* CreateFileBeside(const std::string& path, const std::string& mark,
                            std::string& temp_path, int& error) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    // Six digits, as many characters as mkstemp's on POSIX.
    const std::string count = std::to_string(1000000 + temp_counter++ % 1000000).substr(1);
    temp_path = path + mark + count;
    // _O_EXCL makes the test and the creation one step, so a file of another process with the same
    // name is never opened. A taken name only moves on to the next number.
    int fd =
        _wopen(Wide(temp_path).c_str(), _O_CREAT | _O_EXCL | _O_WRONLY | _O_BINARY | _O_NOINHERIT,
               _S_IREAD | _S_IWRITE);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      error = errno;
      return nullptr;
    }
    std::FILE* file = _fdopen(fd, "wb");
    if (file == nullptr) {
      error = errno;
      // Closed before it is deleted, since Windows refuses to delete a file that is open in this
      // way. The null stream is then returned below with ERROR set.
      _close(fd);
      DeleteFileW(Wide(temp_path).c_str());
    }
    return file;
  }
  error = EEXIST;
  return nullptr;
}

// Follows links itself, so that a later rename replaces the file at the end of the chain and not
// the link. A name that does not exist is no link, and is returned as the target to be created.
OutputTarget ResolveOutput(const std::string& name) {
  namespace fs = std::filesystem;
  fs::path current = PathOf(name);
  auto utf8 = [](const fs::path& p) { return Utf8(p.wstring().c_str()); };
  for (int hop = 0; hop < 40; ++hop) {
    // A device (NUL, CON, COM1) or a pipe has a full name under \\.\ and is written as it is.
    const std::wstring wide = current.wstring();
    wchar_t full[MAX_PATH];
    const DWORD n = GetFullPathNameW(wide.c_str(), MAX_PATH, full, nullptr);
    // GetFullPathNameW turns NUL into \\.\NUL. When the name does not fit, n is the size needed
    // and the buffer is not used.
    if ((n > 0 && n < MAX_PATH && std::wstring(full, n).rfind(L"\\\\.\\", 0) == 0) ||
        wide.rfind(L"\\\\.\\", 0) == 0) {
      return {true, utf8(current), 0};
    }
    std::error_code ec;
    if (!fs::is_symlink(fs::symlink_status(current, ec))) return {false, utf8(current), 0};
    const fs::path link = fs::read_symlink(current, ec);
    if (ec) return {false, utf8(current), 0};
    // A relative target counts from the folder of its link: C:\a\out leading to ..\b\x gives
    // C:\a\..\b\x.
    current = link.is_absolute() ? link : current.parent_path() / link;
  }
  // After 40 links the chain is taken for a loop.
  return {false, name, ELOOP};
}

std::FILE* OpenAsIs(const std::string& target, int& error) {
  std::FILE* file = _wfopen(Wide(target).c_str(), L"wb");
  if (file == nullptr) error = errno != 0 ? errno : EIO;
  return file;
}

int RenameOver(const std::string& from, const std::string& to) {
  // Write-through makes the call wait until the move is on the disk. Without leave to copy, the
  // move fails between volumes, so FROM should be on the same volume as TO.
  if (MoveFileExW(Wide(from).c_str(), Wide(to).c_str(),
                  MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return 0;
  }
  return ErrnoOf(GetLastError());
}

int WriteThrough(std::FILE* file, const char* data, std::size_t size) {
  // fwrite need not set errno, and an old value would be reported as the reason. Success means
  // that the stream took the bytes; they can still be in its buffer until FlushToDisk.
  errno = 0;
  if (std::fwrite(data, 1, size, file) == size) return 0;
  return errno != 0 ? errno : EIO;
}

// Windows has no exchange of two names; the callers rename instead.
int ExchangeFiles(const std::string&, const std::string&) {
  return ENOSYS;
}

std::uint64_t FileIdentity(const std::string&) {
  return 0;
}

int FlushToDisk(std::FILE* file) {
  // Two buffers in order: the stream's goes to the system first, then the system's to the disk.
  // The other way round, the last bytes would be left out.
  if (std::fflush(file) != 0) return errno ? errno : EIO;
  auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
  if (handle == INVALID_HANDLE_VALUE) return EBADF;
  return FlushFileBuffers(handle) ? 0 : ErrnoOf(GetLastError());
}

int SeekFile(std::FILE* file, std::uint64_t offset) {
  return _fseeki64(file, static_cast<__int64>(offset), SEEK_SET) == 0 ? 0 : errno;
}

int TruncateFile(std::FILE* file, std::uint64_t length) {
  // Pending bytes are written first, or they could land after the cut and lengthen the file again.
  // _chsize_s returns its error directly, and fills with zeros when LENGTH is beyond the end. It
  // does not move the position, hence the seek.
  if (std::fflush(file) != 0) return errno ? errno : EIO;
  if (int err = _chsize_s(_fileno(file), static_cast<__int64>(length)); err != 0) return err;
  return _fseeki64(file, static_cast<__int64>(length), SEEK_SET) == 0 ? 0 : errno;
}

int FlushDirectoryToDisk(const std::string&, bool& flushed) {
  // Tells the caller that nothing was flushed, without making it an error.
  flushed = false;
  return 0;
}

void RemoveFile(const std::string& path) {
  DeleteFileW(Wide(path).c_str());
}

long ProcessId() {
  return static_cast<long>(GetCurrentProcessId());
}

bool ProcessExists(long pid) {
  if (pid <= 0) return false;
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
  // A refusal shows that the process is there but belongs to someone else; other errors count as
  // no such process.
  if (process == nullptr) return GetLastError() == ERROR_ACCESS_DENIED;
  DWORD code = 0;
  // A process that has ended can still be opened while someone holds a handle to it, so opening it
  // proves nothing by itself.
  const bool running = GetExitCodeProcess(process, &code) && code == STILL_ACTIVE;
  CloseHandle(process);
  return running;
}

int TryLockFile(const std::string& path, std::intptr_t& handle) {
  // Creates the file when it is missing. Full sharing lets other processes open it too, so that
  // the lock and not the open decides who holds it.
  HANDLE file = CreateFileW(Wide(path).c_str(), GENERIC_READ | GENERIC_WRITE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return ErrnoOf(GetLastError());
  OVERLAPPED whole{};
  // The range starts at 0 and has the greatest length, so an empty file can be locked as well. The
  // call returns at once, and EWOULDBLOCK means that another holder has the lock. HANDLE is set
  // only on success and must go to UnlockFile.
  if (!LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD,
                  &whole)) {
    const DWORD error = GetLastError();
    CloseHandle(file);
    return error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING ? EWOULDBLOCK
                                                                      : ErrnoOf(error);
  }
  handle = reinterpret_cast<std::intptr_t>(file);
  return 0;
}

void UnlockFile(std::intptr_t handle) {
  CloseHandle(reinterpret_cast<HANDLE>(handle));  // the lock goes with the handle
}

namespace {
// The three arrays share one index: the signal, the handler it had before, and whether ours took
// its place.
constexpr int kCancelSignals[] = {SIGINT, SIGTERM, SIGBREAK};
void (*g_previous[3])(int) = {nullptr, nullptr, nullptr};
bool g_installed[3] = {false, false, false};
}  // namespace

void CatchCancelSignals(void (*handler)(int)) {
  // Pair this with RestoreCancelSignals: a second call without it would record HANDLER as the
  // previous one, and the original would be lost.
  for (size_t i = 0; i < 3; ++i) {
    void (*previous)(int) = std::signal(kCancelSignals[i], handler);
    if (previous == SIG_ERR) continue;
    if (previous == SIG_IGN) {
      // A signal that was ignored at the start stays ignored. The old setting is only known after
      // replacing it, so it is put back.
      std::signal(kCancelSignals[i], SIG_IGN);
      continue;
    }
    g_previous[i] = previous;
    g_installed[i] = true;
  }
}

void RestoreCancelSignals() {
  for (size_t i = 0; i < 3; ++i) {
    if (g_installed[i]) std::signal(kCancelSignals[i], g_previous[i]);
    g_installed[i] = false;
  }
}

void EndBySignal(int sig) {
  // With our handler still in place, raise would only run it again; the default action ends the
  // process.
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

void IgnoreBrokenPipeSignal() {}

bool ReaderGone(int err) {
  if (err == EPIPE) return true;
  // Call this straight after the failed write: any system call in between can replace the last
  // error.
  const DWORD last = GetLastError();
  return last == ERROR_BROKEN_PIPE || last == ERROR_NO_DATA || last == ERROR_PIPE_NOT_CONNECTED;
}

std::tm CalendarTime(std::time_t t, bool utc) {
  std::tm tm{};
  if (utc) {
    // The Microsoft versions take the result first and the time second, the reverse of the C
    // standard's order.
    gmtime_s(&tm, &t);
  } else {
    localtime_s(&tm, &t);
  }
  return tm;
}

std::filesystem::path ExecutablePath() {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) return {};
    // A name that does not fit is cut and n equals the buffer size, so only a smaller n is a whole
    // name. Otherwise the buffer doubles, from 260 to 520 and on.
    if (n < buffer.size()) {
      buffer.resize(n);
      return std::filesystem::path(buffer);
    }
    buffer.resize(buffer.size() * 2);
  }
}

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  // argv is in the process's code page and can have lost characters, so it serves only when the
  // wide command line cannot be split.
  if (wide == nullptr) return std::vector<std::string>(argv, argv + argc);
  std::vector<std::string> arguments;
  for (int i = 0; i < count; ++i) arguments.push_back(Utf8(wide[i]));
  LocalFree(wide);
  return arguments;
}

std::string EnvironmentValue(const char* name) {
  const wchar_t* value = _wgetenv(Wide(name).c_str());
  // A variable that is not set and an empty one look the same to the caller.
  return value != nullptr ? Utf8(value) : "";
}

std::string ErrorText(int error) {
  std::array<char, 256> buffer{};
  if (strerror_s(buffer.data(), buffer.size(), error) != 0) return "Unknown error";
  return buffer.data();
}

bool IsTerminal(std::FILE* stream) {
  DWORD mode = 0;
  // The call succeeds for a console only. A test for a character device would also accept NUL.
  return GetConsoleMode(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream))), &mode) != 0;
}

void ReturnFreeMemory() {
  _heapmin();
}

void PrepareStandardStreams() {
  // In text mode each \n would be written as CR LF, which changes the bytes that a file or pipe
  // receives.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  HANDLE console = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stderr)));
  DWORD mode = 0;
  // Fails when stderr is redirected, and nothing is changed then. Otherwise the new flag is added
  // to the present mode, so the console's other settings stay and escape sequences take effect.
  if (GetConsoleMode(console, &mode)) {
    SetConsoleMode(console, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
  }
}

}  // namespace datehunt::platform

#endif  // _WIN32
