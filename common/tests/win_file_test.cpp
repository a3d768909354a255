// The line files on Windows: what the system refuses comes back as its own error number, and
// names may use the system's separator.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "common/files/line_files.h"
#include "common/testing/slot_mode.h"
#include "file_fixture.h"

namespace rosterprep {
namespace {

using testing_files::TempFolder;

// Holds `path` open as another program would, sharing only what `share` allows.
class HeldOpen {
 public:
  HeldOpen(const std::string& path, DWORD share)
      : handle_(::CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, share, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)) {}
  ~HeldOpen() {
    if (handle_ != INVALID_HANDLE_VALUE) ::CloseHandle(handle_);
  }
  HeldOpen(const HeldOpen&) = delete;
  HeldOpen& operator=(const HeldOpen&) = delete;
  bool held() const { return handle_ != INVALID_HANDLE_VALUE; }

 private:
  HANDLE handle_;
};

TEST(WindowsFiles, FilesInUseOrReadOnlyGiveTheSystemErrorAndStayAsTheyWere) {
  TempFolder folder;
  folder.put("READONLY.TXT", "old");
  folder.put("LOCKED.TXT", "old");
  folder.put("READERS.TXT", "old");
  ASSERT_TRUE(::SetFileAttributesA(folder.file("READONLY.TXT").c_str(), FILE_ATTRIBUTE_READONLY));
  HeldOpen locked(folder.file("LOCKED.TXT"), 0);
  HeldOpen readers(folder.file("READERS.TXT"), FILE_SHARE_READ);
  ASSERT_TRUE(locked.held() && readers.held());

  struct Case {
    const char* name;
    bool forWriting;
    OpStatus status;
  };
  const Case cases[] = {
      {"READONLY.TXT", true, STATUS_ACCESS_DENIED},
      {"LOCKED.TXT", false, 32},  // sharing violation
      {"LOCKED.TXT", true, 32},   //
      {"READERS.TXT", true, 32},  // others may read it, but no one may write it
      {"READERS.TXT", false, 0},  //
  };
  for (const Case& c : cases) {
    OpStatus opStatus = 0;
    LineFiles files(folder.path());
    int slot = c.forWriting ? SLOT_OUTPUT : SLOT_ROSTER;
    if (c.forWriting) {
      opStatus = files.createForWriting(slot, c.name);
    } else {
      opStatus = files.openForReading(slot, c.name);
    }
    EXPECT_EQ(opStatus, c.status) << c.name << (c.forWriting ? " written" : " read");
    EXPECT_EQ(slotMode(files, slot), c.status == 0 ? SlotMode::reading : SlotMode::closed)
        << c.name;
  }
  // Nothing was created beside the files, and the read-only one is as it was.
  EXPECT_EQ(folder.names(), (std::set<std::string>{"LOCKED.TXT", "READERS.TXT", "READONLY.TXT"}));
  ::SetFileAttributesA(folder.file("READONLY.TXT").c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(folder.get("READONLY.TXT"), "old");
}

TEST(WindowsFiles, NamesWithBackslashes) {
  TempFolder folder;
  std::filesystem::create_directory(folder.file("SUB"));
  folder.put("SUB/IN.TXT", "AB\r\n");
  LineFiles files(folder.path());
  ASSERT_EQ(files.openForReading(SLOT_ROSTER, "sub\\in.txt"), 0);
  TextValue piece;
  files.readLinePiece(SLOT_ROSTER, piece);
  EXPECT_EQ(piece.view(), "AB");

  files.createForWriting(SLOT_OUTPUT, "SUB\\OUT.TXT");
  files.writeText(SLOT_OUTPUT, "NEW");
  EXPECT_EQ(files.closeSlot(SLOT_OUTPUT).status, 0);
  EXPECT_EQ(folder.get("SUB/OUT.TXT"), "NEW");

  EXPECT_EQ(files.createForWriting(SLOT_SETTINGS, "NOSUCH\\OUT.TXT"), STATUS_PATH_NOT_FOUND);
  EXPECT_EQ(files.openForReading(SLOT_SETTINGS, "NOSUCH\\IN.TXT"), STATUS_PATH_NOT_FOUND);
}

// The output is hidden while it is written, and the file put in its target's place is not.
TEST(WindowsFiles, TheOutputIsHiddenOnlyUntilItIsInPlace) {
  TempFolder folder;
  folder.put("OUT.TXT", "old");
  LineFiles files(folder.path());
  ASSERT_EQ(files.createForWriting(SLOT_OUTPUT, "OUT.TXT"), 0);
  std::set<std::string> names = folder.names();
  ASSERT_EQ(names.size(), 2u);
  const std::string hidden = *names.begin();  // "." sorts before "O"
  ASSERT_EQ(hidden[0], '.');
  EXPECT_NE(::GetFileAttributesA(folder.file(hidden).c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u);
  files.writeText(SLOT_OUTPUT, "new");
  ASSERT_EQ(files.closeSlot(SLOT_OUTPUT).status, 0);
  EXPECT_EQ(folder.get("OUT.TXT"), "new");
  EXPECT_EQ(::GetFileAttributesA(folder.file("OUT.TXT").c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u);
}

// A device or a pipe in an input's place is refused, as a device or a FIFO is elsewhere,
// without waiting: only a file on a disk is read. (CON, which opens only where there is a
// console, is refused in the console driver's tests.)
TEST(WindowsFiles, ADeviceOrAPipeIsNotReadAsAFile) {
  const std::string pipe =
      "\\\\.\\pipe\\rosterprep-test-" + std::to_string(::GetCurrentProcessId());
  HANDLE server = ::CreateNamedPipeA(pipe.c_str(), PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE, 1, 4096,
                                     4096, 0, nullptr);
  ASSERT_NE(server, INVALID_HANDLE_VALUE);
  TempFolder folder;
  for (const std::string& name : {std::string("NUL"), pipe}) {
    LineFiles files(folder.path());
    EXPECT_EQ(files.openForReading(SLOT_SETTINGS, TextValue(name)), STATUS_NOT_A_PLAIN_FILE)
        << name;
    EXPECT_EQ(slotMode(files, SLOT_SETTINGS), SlotMode::closed) << name;
  }
  ::CloseHandle(server);
}

// A target that another program holds for a moment when the output is put in place (as a
// virus scanner does): the rename is tried again until it is let go.
TEST(WindowsFiles, TheRenameWaitsForATargetHeldForAMoment) {
  TempFolder folder;
  folder.put("OUT.TXT", "old");
  LineFiles files(folder.path());
  ASSERT_EQ(files.createForWriting(SLOT_OUTPUT, "OUT.TXT"), 0);
  files.writeText(SLOT_OUTPUT, "new");
  HANDLE held = ::CreateFileA(folder.file("OUT.TXT").c_str(), GENERIC_READ, FILE_SHARE_READ,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  HANDLE releaser = ::CreateThread(
      nullptr, 0,
      [](void* handle) -> DWORD {
        ::Sleep(300);
        ::CloseHandle(static_cast<HANDLE>(handle));
        return 0;
      },
      held, 0, nullptr);
  ASSERT_NE(releaser, nullptr);
  OpStatus closed = files.closeSlot(SLOT_OUTPUT).status;
  ::WaitForSingleObject(releaser, INFINITE);
  ::CloseHandle(releaser);
  EXPECT_EQ(closed, 0);
  EXPECT_EQ(folder.get("OUT.TXT"), "new");
  EXPECT_EQ(folder.names(), std::set<std::string>{"OUT.TXT"});
}

// However the process ends, an output not closed goes with it and the target stays. (The test
// runs again in a process of its own, so the folder has a fixed name.)
TEST(WindowsFilesDeathTest, AProcessEndedAtOnceLeavesNoOutputBehind) {
  const std::filesystem::path folder =
      std::filesystem::path(::testing::TempDir()) / "rosterprep_ended_at_once";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directory(folder);
  { std::ofstream(folder / "OUT.TXT", std::ios::binary) << "old"; }
  auto endAtOnce = [&] {
    LineFiles files(folder.string(), 4);
    files.createForWriting(SLOT_OUTPUT, "OUT.TXT");
    OpStatus written = files.writeText(SLOT_OUTPUT, "new text");  // partly written already
    ::TerminateProcess(::GetCurrentProcess(), written == 0 ? 7 : 8);
  };
  EXPECT_EXIT(endAtOnce(), ::testing::ExitedWithCode(7), "");
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  EXPECT_EQ(names, std::set<std::string>{"OUT.TXT"});
  std::ifstream in(folder / "OUT.TXT", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "old");
  in.close();
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace rosterprep
