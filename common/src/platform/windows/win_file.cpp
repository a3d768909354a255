// The file services of Windows behind the line files. Windows error codes up to 94 are the
// MS-DOS codes the programs know, so they pass through as they are; names are matched without
// regard to case by the system itself. The hidden output is marked for deletion until it is
// kept, so the system removes it however the process ends, and is then moved over its target
// with write-through, so that the move is on the disk when it returns.
#include <sys/stat.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "files/platform_file.h"

namespace rosterprep::platform {

namespace {

constexpr DWORD LARGEST_TRANSFER = 1u << 30;  // bytes one ReadFile or WriteFile is asked for

HANDLE handleOf(FileHandle file) {
  return reinterpret_cast<HANDLE>(file);
}

// System errors in the numbering the programs know:
//   2 to 94 (the MS-DOS codes)             themselves
//   ERROR_INVALID_NAME, ERROR_BAD_PATHNAME,
//   ERROR_FILENAME_EXCED_RANGE,
//   ERROR_DIRECTORY                         3  path not found
//   ERROR_NOT_ENOUGH_QUOTA, ERROR_OUTOFMEMORY
//                                           8  not enough memory
//   ERROR_DISK_FULL                        39  disk full (a write that runs out of room: 255)
//   ERROR_ALREADY_EXISTS                   80  file exists
//   ERROR_BAD_DEV_TYPE, ERROR_BAD_PIPE,
//   ERROR_PIPE_BUSY, ERROR_PIPE_NOT_CONNECTED
//                                          26  a device or a pipe, not a file
//   anything else                           7
OpStatus statusForError(DWORD error) {
  switch (error) {
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_DIRECTORY:
      return STATUS_PATH_NOT_FOUND;
    case ERROR_NOT_ENOUGH_QUOTA:
    case ERROR_OUTOFMEMORY:
      return STATUS_NOT_ENOUGH_MEMORY;
    case ERROR_DISK_FULL:
      return STATUS_DISK_FULL;
    case ERROR_ALREADY_EXISTS:
      return STATUS_FILE_EXISTS;
    case ERROR_BAD_DEV_TYPE:
    case ERROR_BAD_PIPE:
    case ERROR_PIPE_BUSY:
    case ERROR_PIPE_NOT_CONNECTED:
      return STATUS_NOT_A_PLAIN_FILE;
    default:
      return error >= STATUS_FILE_NOT_FOUND && error <= STATUS_SYSTEM_ERROR_MAX
                 ? static_cast<OpStatus>(error)
                 : STATUS_OTHER_SYSTEM_ERROR;
  }
}

OpStatus lastStatus() {
  return statusForError(::GetLastError());
}

// Sets whether the file is removed when its last handle is closed; false if refused.
bool markForDeletion(HANDLE handle, BOOL remove) {
  FILE_DISPOSITION_INFO disposition{};
  disposition.DeleteFile = remove;
  return ::SetFileInformationByHandle(handle, FileDispositionInfo, &disposition,
                                      sizeof disposition);
}

std::string joined(const std::string& folder, std::string_view leaf) {
  return joinedPath(WINDOWS_PATHS, folder, leaf);
}

// A different suffix on every call, also across processes started in the same instant.
std::uint64_t nextSuffixBits() {
  static std::atomic<std::uint64_t> counter{0};
  LARGE_INTEGER now{};
  ::QueryPerformanceCounter(&now);
  std::uint64_t z = (static_cast<std::uint64_t>(::GetCurrentProcessId()) << 40) ^
                    static_cast<std::uint64_t>(now.QuadPart) ^
                    (counter.fetch_add(1) * 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

// Removes from `folder` the plain files that hiddenOutputLeaf names for `leaf` that no run
// holds: a writer keeps its output open without delete sharing until it is in place, so the
// removal of a live run's file fails. Such files remain only after a power cut or a crash
// before the system took them away. The names are gathered first: the listing is not changed
// while it is read.
void removeStaleOutputs(const std::string& folder, const std::string& leaf) {
  WIN32_FIND_DATAA entry;
  HANDLE search = ::FindFirstFileA(joined(folder, "." + leaf + ".*").c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) return;
  std::vector<std::string> stale;
  do {
    if (entry.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) {
      continue;
    }
    if (isHiddenOutputLeaf(entry.cFileName, leaf)) stale.emplace_back(entry.cFileName);
  } while (::FindNextFileA(search, &entry));
  ::FindClose(search);
  for (const std::string& name : stale) ::DeleteFileA(joined(folder, name).c_str());
}

// The attributes of an open file set to `attributes`, its times left as they are.
bool setAttributes(HANDLE handle, DWORD attributes) {
  FILE_BASIC_INFO basic{};
  basic.FileAttributes = attributes;
  return ::SetFileInformationByHandle(handle, FileBasicInfo, &basic, sizeof basic);
}

// The system's own form of `path` made absolute (\??\C:\... or \??\UNC\server\...),
// as a rename through a handle takes it; empty if it cannot be made.
std::wstring systemPath(const std::string& path) {
  int wideLength = ::MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, nullptr, 0);
  if (wideLength <= 1) return {};
  std::wstring wide(static_cast<std::size_t>(wideLength), L'\0');
  ::MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide.data(), wideLength);
  DWORD fullLength = ::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (fullLength == 0) return {};
  std::wstring full(fullLength, L'\0');
  fullLength = ::GetFullPathNameW(wide.c_str(), fullLength, full.data(), nullptr);
  full.resize(fullLength);
  if (full.rfind(L"\\\\?\\", 0) == 0) return L"\\??\\" + full.substr(4);
  if (full.rfind(L"\\\\", 0) == 0) return L"\\??\\UNC\\" + full.substr(2);
  return L"\\??\\" + full;
}

// Renames the open file `handle` to `path`, replacing a file of that name.
bool renameOpenFile(HANDLE handle, const std::string& path) {
  std::wstring name = systemPath(path);
  if (name.empty()) return false;
  std::vector<char> buffer(sizeof(FILE_RENAME_INFO) + sizeof(WCHAR) * (name.size() + 1));
  auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  rename->ReplaceIfExists = TRUE;
  rename->RootDirectory = nullptr;
  rename->FileNameLength = static_cast<DWORD>(sizeof(WCHAR) * name.size());
  std::copy(name.begin(), name.end(), rename->FileName);
  rename->FileName[name.size()] = L'\0';
  return ::SetFileInformationByHandle(handle, FileRenameInfo, rename,
                                      static_cast<DWORD>(buffer.size()));
}

FileIdentity identityOf(const BY_HANDLE_FILE_INFORMATION& info) {
  return {info.dwVolumeSerialNumber,
          (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
}

}  // namespace

OpStatus findName(const std::string& directory, std::string_view name, FoundName& found) {
  if (OpStatus placed = placeName(WINDOWS_PATHS, directory, name, found); placed != STATUS_OK) {
    return placed;
  }

  if (::GetFileAttributesA(found.path.c_str()) == INVALID_FILE_ATTRIBUTES) {
    DWORD error = ::GetLastError();
    return error == ERROR_FILE_NOT_FOUND ? STATUS_OK : statusForError(error);
  }
  found.exists = true;
  // The name as the folder stores it, so that a replaced file keeps its spelling.
  WIN32_FIND_DATAA entry;
  HANDLE search = ::FindFirstFileA(found.path.c_str(), &entry);
  if (search != INVALID_HANDLE_VALUE) {
    ::FindClose(search);
    found.leaf = entry.cFileName;
    found.path = joined(found.folder, found.leaf);
  }
  return STATUS_OK;
}

OpStatus openForReading(const std::string& path, FileHandle& file, OpenedFile& opened) {
  DWORD attributes = ::GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return lastStatus();
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return STATUS_ACCESS_DENIED;
  HANDLE handle = ::CreateFileA(path.c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return lastStatus();
  // Only a file on a disk is read: a device (CON, NUL) or a pipe could wait or give bytes
  // without end.
  if (::GetFileType(handle) != FILE_TYPE_DISK) {
    ::CloseHandle(handle);
    return STATUS_NOT_A_PLAIN_FILE;
  }
  BY_HANDLE_FILE_INFORMATION info;
  if (!::GetFileInformationByHandle(handle, &info)) {
    OpStatus status = lastStatus();
    ::CloseHandle(handle);
    return status;
  }
  file = reinterpret_cast<FileHandle>(handle);
  opened.identity = identityOf(info);
  opened.size = (std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
  return STATUS_OK;
}

std::optional<FileIdentity> identifyName(const std::string& path, bool followLinks) {
  // Opened for its information alone; a folder needs the backup flag, a link not followed the
  // reparse-point one.
  DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (followLinks ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
  HANDLE handle =
      ::CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, flags, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION info;
  bool known = ::GetFileInformationByHandle(handle, &info);
  ::CloseHandle(handle);
  if (!known) return std::nullopt;
  return identityOf(info);
}

OpStatus createOutput(const FoundName& target, FileHandle& file, std::string& outputPath) {
  if (target.exists) {
    // An existing target must be one that an ordinary create could empty: no folder, not
    // read-only, and open for writing nowhere that forbids it.
    DWORD attributes = ::GetFileAttributesA(target.path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return lastStatus();
    if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) {
      return STATUS_ACCESS_DENIED;
    }
    HANDLE probe = ::CreateFileA(target.path.c_str(), GENERIC_WRITE | DELETE,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (probe == INVALID_HANDLE_VALUE) return lastStatus();
    ::CloseHandle(probe);
  }
  removeStaleOutputs(target.folder, target.leaf);
  constexpr int attempts = 100;
  for (int attempt = 0; attempt < attempts; ++attempt) {
    outputPath = joined(target.folder, hiddenOutputLeaf(target.leaf, nextSuffixBits()));
    // No delete sharing: while this handle is open no other run removes the file.
    HANDLE handle = ::CreateFileA(outputPath.c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_READ,
                                  nullptr, CREATE_NEW, FILE_ATTRIBUTE_HIDDEN, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
      // Removed when closed unless kept: however the process ends, the system cleans up.
      if (!markForDeletion(handle, TRUE)) {
        OpStatus status = lastStatus();
        ::CloseHandle(handle);
        ::DeleteFileA(outputPath.c_str());
        return status;
      }
      file = reinterpret_cast<FileHandle>(handle);
      return STATUS_OK;
    }
    DWORD error = ::GetLastError();
    if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) continue;
    return error == ERROR_FILE_NOT_FOUND ? STATUS_PATH_NOT_FOUND : statusForError(error);
  }
  return statusForError(ERROR_FILE_EXISTS);
}

OpStatus readSome(FileHandle file, char* buffer, std::size_t count, std::size_t& got) {
  DWORD read = 0;
  got = 0;
  DWORD asked = count < LARGEST_TRANSFER ? static_cast<DWORD>(count) : LARGEST_TRANSFER;
  if (!::ReadFile(handleOf(file), buffer, asked, &read, nullptr)) {
    DWORD error = ::GetLastError();
    return error == ERROR_HANDLE_EOF || error == ERROR_BROKEN_PIPE ? STATUS_OK
                                                                   : statusForError(error);
  }
  got = read;
  return STATUS_OK;
}

OpStatus readAt(FileHandle file, char* buffer, std::size_t count, std::uint64_t offset,
                std::size_t& got) {
  // A read at an offset moves the file pointer of a synchronous handle: it is put back.
  got = 0;
  LARGE_INTEGER current{};
  LARGE_INTEGER zero{};
  if (!::SetFilePointerEx(handleOf(file), zero, &current, FILE_CURRENT)) return lastStatus();
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  DWORD read = 0;
  DWORD asked = count < LARGEST_TRANSFER ? static_cast<DWORD>(count) : LARGEST_TRANSFER;
  OpStatus status = STATUS_OK;
  if (::ReadFile(handleOf(file), buffer, asked, &read, &at)) {
    got = read;
  } else if (DWORD error = ::GetLastError(); error != ERROR_HANDLE_EOF) {
    status = statusForError(error);
  }
  if (!::SetFilePointerEx(handleOf(file), current, nullptr, FILE_BEGIN) && status == STATUS_OK) {
    status = lastStatus();
  }
  return status;
}

OpStatus moveReadPosition(FileHandle file, std::uint64_t offset) {
  LARGE_INTEGER at{};
  at.QuadPart = static_cast<LONGLONG>(offset);
  if (!::SetFilePointerEx(handleOf(file), at, nullptr, FILE_BEGIN)) return lastStatus();
  return STATUS_OK;
}

OpStatus writeAll(FileHandle file, const char* bytes, std::size_t count) {
  while (count > 0) {
    DWORD put = 0;
    DWORD asked = count < LARGEST_TRANSFER ? static_cast<DWORD>(count) : LARGEST_TRANSFER;
    if (!::WriteFile(handleOf(file), bytes, asked, &put, nullptr)) {
      DWORD error = ::GetLastError();
      if (error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL) return STATUS_SHORT_WRITE;
      return statusForError(error);
    }
    if (put == 0) return STATUS_SHORT_WRITE;
    bytes += put;
    count -= put;
  }
  return STATUS_OK;
}

OpStatus syncFile(FileHandle file) {
  return ::FlushFileBuffers(handleOf(file)) ? STATUS_OK : lastStatus();
}

OpStatus keepOnClose(FileHandle file) {
  return markForDeletion(handleOf(file), FALSE) ? STATUS_OK : lastStatus();
}

OpStatus closeFile(FileHandle file) {
  return ::CloseHandle(handleOf(file)) ? STATUS_OK : lastStatus();
}

TargetReplaced replaceTarget(FileHandle file, const std::string& outputPath,
                             const std::string& targetPath) {
  (void)outputPath;  // renamed through its handle, which stays open
  HANDLE handle = handleOf(file);
  // The new file must not stay hidden once it has the target's name.
  if (!setAttributes(handle, FILE_ATTRIBUTE_NORMAL)) return {lastStatus()};
  // A virus scanner or an indexer often holds a file for a moment after it was written: the
  // rename is tried again for a while before it counts as refused.
  constexpr int retries = 40;
  constexpr DWORD retryMs = 50;
  for (int attempt = 0;; ++attempt) {
    if (renameOpenFile(handle, targetPath)) break;
    DWORD error = ::GetLastError();
    if ((error != ERROR_SHARING_VIOLATION && error != ERROR_ACCESS_DENIED) || attempt == retries) {
      return {statusForError(error)};
    }
    ::Sleep(retryMs);
  }
  // The rename goes to the disk with the file's own metadata.
  TargetReplaced replaced;
  if (!::FlushFileBuffers(handle)) replaced.folderFlush = lastStatus();
  return replaced;
}

namespace {

std::atomic<bool> endingHeld{false};

}  // namespace

void holdEndingSignals() {
  endingHeld.store(true);
}

void releaseEndingSignals() {
  endingHeld.store(false);
}

void waitWhileEndingHeld() {
  // The ending handler runs on a thread of its own: the program goes on meanwhile, and the
  // handler ends the process once the ending events are released again.
  while (endingHeld.load()) ::Sleep(10);
}

StreamStop whyStreamStopped(std::FILE* stream, int& error) {
  // A console or pipe read is neither interrupted nor non-blocking here.
  error = errno;
  return std::ferror(stream) ? StreamStop::failed : StreamStop::ended;
}

bool readingMayWait(std::FILE* stream) {
  int descriptor = ::_fileno(stream);
  struct _stat64 info;
  return descriptor < 0 || ::_fstat64(descriptor, &info) != 0 ||
         (info.st_mode & _S_IFMT) != _S_IFREG;
}

void removeFile(const char* path) {
  ::DeleteFileA(path);
}

}  // namespace rosterprep::platform
