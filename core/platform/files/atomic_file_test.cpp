#include "core/platform/files/atomic_file.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <string_view>
#include <thread>
#include <vector>

#include "core/platform/files/file_descriptor.hpp"
#include "core/platform/system/killed_child_test_support.hpp"

namespace quorvale {
namespace {

namespace fs = std::filesystem;

class AtomicFile : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("atomic-file-" + std::to_string(::getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override {
    fs::permissions(folder_, fs::perms::owner_all);
    fs::remove_all(folder_);
  }
  std::size_t entries() const {
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator(folder_), fs::directory_iterator()));
  }
  fs::path folder_;
};

TEST_F(AtomicFile, ReplacesContentAndKeepsPermissions) {
  const fs::path file = folder_ / "a.quorvale";
  constexpr std::string_view first = "first";
  ASSERT_TRUE(writeFileAtomically(file, first).has_value());
  EXPECT_EQ(readWholeFile(file).value(), "first");
  ::chmod(file.c_str(), 0600);

  constexpr std::string_view second = "second, longer";
  ASSERT_TRUE(writeFileAtomically(file, second).has_value());
  EXPECT_EQ(readWholeFile(file).value(), "second, longer");
  EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(entries(), 1u);  // no temporary left behind
}

// The temporary's name is longer than the file's; names up to the longest a folder takes,
// cut inside a character or not, are still written and replaced, by writing and by copying.
TEST_F(AtomicFile, ReplacesNamesOfTheLongestLength) {
  const fs::path source = folder_ / "source";
  constexpr std::string_view copied = "copied";
  ASSERT_TRUE(writeFileAtomically(source, copied).has_value());
  const std::string eAcute = "\xC3\xA9";
  for (const std::string& name :
       {std::string(255, 'n'), std::string(250, 'n') + ".png",
        std::string(246, 'n') + eAcute + ".png", std::string(247, 'n') + eAcute + ".png"}) {
    SCOPED_TRACE(name.size());
    const fs::path file = folder_ / name;
    constexpr std::string_view first = "first";
    ASSERT_TRUE(writeFileAtomically(file, first).has_value());
    ASSERT_TRUE(writeFileAtomically(file, first).has_value());
    ASSERT_TRUE(copyFileAtomically(source, file).has_value());
    EXPECT_EQ(readWholeFile(file).value(), "copied");
    EXPECT_EQ(entries(), 2u);  // no temporary left behind
    fs::remove(file);
  }
}

TEST_F(AtomicFile, FailureLeavesTheOldFileIntact) {
  const fs::path file = folder_ / "b.quorvale";
  constexpr std::string_view original = "original";
  ASSERT_TRUE(writeFileAtomically(file, original).has_value());
  if (::geteuid() != 0) {  // root ignores folder permissions
    fs::permissions(folder_, fs::perms::owner_read | fs::perms::owner_exec);
    constexpr std::string_view replacement = "replacement";
    EXPECT_FALSE(writeFileAtomically(file, replacement).has_value());
    fs::permissions(folder_, fs::perms::owner_all);
    EXPECT_EQ(readWholeFile(file).value(), "original");
  }
  constexpr std::string_view text = "x";
  EXPECT_FALSE(writeFileAtomically(folder_ / "missing" / "c.quorvale", text).has_value());
  EXPECT_FALSE(readWholeFile(folder_ / "missing.quorvale").has_value());
  EXPECT_EQ(entries(), 1u);
}

// Content made while it is written lands whole, and a writer that gives up leaves the old file.
TEST_F(AtomicFile, PiecesLandWholeOrNotAtAll) {
  const fs::path file = folder_ / "p.quorvale";
  ASSERT_TRUE(writeFileAtomically(file, std::string_view("original")).has_value());
  ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
  const auto written = writeFileAtomicallyInPieces(file, [](const FilePieceWriter& write) {
    return write("new ") && write(std::string(1 << 20, 'x')) && write(" end");
  });
  ASSERT_TRUE(written.has_value());
  EXPECT_EQ(readWholeFile(file).value(), "new " + std::string(1 << 20, 'x') + " end");
  struct stat info {};
  ASSERT_EQ(::stat(file.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);

  const auto abandoned = writeFileAtomicallyInPieces(
      file, [](const FilePieceWriter& write) { return write("half of it") && false; });
  ASSERT_FALSE(abandoned.has_value());
  EXPECT_EQ(abandoned.error(), std::make_error_code(std::errc::operation_canceled));
  EXPECT_EQ(readWholeFile(file).value().substr(0, 4), "new ");
  EXPECT_EQ(entries(), 1u);
}

TEST_F(AtomicFile, CopyReplacesWholeOrNotAtAll) {
  const fs::path source = folder_ / "new.mp4";
  const fs::path destination = folder_ / "old.mp4";
  // Larger than one read, so the copy loops.
  const std::string movie((std::size_t{1} << 20) * 3 + 17, 'm');
  ASSERT_TRUE(writeFileAtomically(source, movie).has_value());
  ::chmod(source.c_str(), 0640);
  constexpr std::string_view old = "old";
  ASSERT_TRUE(writeFileAtomically(destination, old).has_value());

  ASSERT_TRUE(copyFileAtomically(source, destination).has_value());
  EXPECT_EQ(readWholeFile(destination).value(), movie);
  EXPECT_EQ(fs::status(destination).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(entries(), 2u);

  // Sources that can't be copied leave the destination as it was and no temporary behind.
  fs::create_directories(folder_ / "folder");
  for (const fs::path& bad : {folder_ / "missing.mp4", folder_ / "folder"}) {
    EXPECT_FALSE(copyFileAtomically(bad, destination).has_value()) << bad;
    EXPECT_EQ(readWholeFile(destination).value(), movie);
  }
  EXPECT_EQ(entries(), 3u);
}

// A writer stopped by the file-size limit halfway through its temporary, first waiting there
// as a write at work does, then killed as a crash kills it.
TEST_F(AtomicFile, TemporariesOfKilledWritesGoAtTheNextWriteAndThoseAtWorkStay) {
  const fs::path file = folder_ / "Walk.quorvale";
  const auto write = [&](std::string_view text) {
    return writeFileAtomically(file, std::span<const char>(text.data(), text.size())).has_value();
  };
  ASSERT_TRUE(write("old"));
  // Names that only look like a temporary stay whatever happens; another file's temporary
  // stays through this file's writes.
  const std::string marker(temporaryMarker);
  const std::vector<std::string> others = {".Walk.quorvale.tmp",
                                           "Walk.quorvale" + marker + "AbC123",
                                           ".Walk.quorvale" + marker + "AbC12!"};
  const fs::path anotherFiles = folder_ / (".Other.quorvale" + marker + "AbC123");
  for (const auto& other : others) std::ofstream(folder_ / other) << "x";
  std::ofstream(anotherFiles) << "x";
  const auto temporaries = [&] {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(folder_)) {
      const std::string name = entry.path().filename().string();
      if (name.starts_with(".Walk.quorvale" + marker) && name.size() == 20 + marker.size() &&
          std::find(others.begin(), others.end(), name) == others.end())
        found.push_back(entry.path());
    }
    return found;
  };

  fixtures::KilledChild writer;
  writer.pid = ::fork();
  if (writer.pid == 0) {
    ::signal(SIGXFSZ, [](int) {
      for (;;) ::pause();
    });
    const rlimit limit{4096, 4096};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    const std::string bytes(1 << 20, 'x');
    (void)writeFileAtomically(file, std::span<const char>(bytes.data(), bytes.size()));
    ::_exit(0);
  }
  ASSERT_GT(writer.pid, 0);
  std::error_code error;
  for (int i = 0; i < 1000; ++i) {
    const auto found = temporaries();
    if (found.size() == 1 && fs::file_size(found[0], error) == 4096) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_EQ(temporaries().size(), 1u);
  ASSERT_EQ(fs::file_size(temporaries()[0]), 4096u);

  EXPECT_TRUE(removeAbandonedTemporaries(file).empty());
  ASSERT_TRUE(write("new"));
  EXPECT_TRUE(fs::exists(anotherFiles));
  // The folder's sweep takes every file's abandoned temporaries, and still not one at work.
  EXPECT_EQ(removeAbandonedTemporariesIn(folder_), std::vector<fs::path>{anotherFiles});
  EXPECT_EQ(temporaries().size(), 1u);

  writer.kill();
  ASSERT_TRUE(write("newer"));
  EXPECT_TRUE(temporaries().empty());
  EXPECT_EQ(readWholeFile(file).value_or(""), "newer");
  for (const auto& other : others) EXPECT_TRUE(fs::exists(folder_ / other)) << other;
}

// The clean-ups before a write and of a whole folder take only temporaries of our own whose
// lock is free: not the user's backup, nor another program's temporary, written without a
// lock and held open as it is written, however much their names look like ours.
TEST_F(AtomicFile, CleanUpsTakeOnlyOurOwnTemporaries) {
  const fs::path file = folder_ / "a.quorvale";
  ASSERT_TRUE(writeFileAtomically(file, std::string_view("old")).has_value());
  const std::string marker(temporaryMarker);
  struct Case {
    std::string name;
    bool ours;
  };
  const std::vector<Case> cases = {
      {".a.quorvale.backup", false},  // the user's
      {".a.quorvale.Ab12Cd", false},  // another program's, being written
      {".a.quorvale.quorvale-Ab12Cd", false},
      {".a.quorvale" + marker + "Ab12C", false},
      {".a.quorvale" + marker + "Ab12Cd.bak", false},
      {"a.quorvale" + marker + "Ab12Cd", false},
      {".a.quorvale" + marker + "Ab12Cd", true},
  };
  std::vector<FileDescriptor> heldOpen;
  for (const Case& c : cases) {
    std::ofstream(folder_ / c.name) << "someone's";
    heldOpen.emplace_back(::open((folder_ / c.name).c_str(), O_WRONLY | O_CLOEXEC));
  }
  const auto expectOnlyOursGone = [&](std::string_view after) {
    SCOPED_TRACE(after);
    for (const Case& c : cases) EXPECT_EQ(fs::exists(folder_ / c.name), !c.ours) << c.name;
  };
  // Only ours, and a free lock: our temporary held open here counts as abandoned, since its
  // writer would hold its lock.
  removeAbandonedTemporaries(file);
  expectOnlyOursGone("the clean-up at an Open");
  std::ofstream(folder_ / cases.back().name) << "ours";
  ASSERT_TRUE(writeFileAtomically(file, std::string_view("new")).has_value());
  expectOnlyOursGone("a write");
  std::ofstream(folder_ / cases.back().name) << "ours";
  removeAbandonedTemporariesIn(folder_);
  expectOnlyOursGone("the sweep of the folder");
  for (const Case& c : cases) {
    if (!c.ours) {
      EXPECT_EQ(readWholeFile(folder_ / c.name).value_or(""), "someone's") << c.name;
    }
  }
}

// A write through a symbolic link lands in the file behind it and keeps the link, whichever
// way the write is made and however the link names its target.
TEST_F(AtomicFile, WritesThroughLinksAndKeepsThem) {
  const fs::path elsewhere = folder_ / "elsewhere";
  const fs::path links = folder_ / "links";
  fs::create_directories(elsewhere);
  fs::create_directories(links);
  const fs::path source = folder_ / "source";
  ASSERT_TRUE(writeFileAtomically(source, std::string_view("copied")).has_value());
  using Write = std::function<bool(const fs::path&)>;
  const std::vector<std::pair<std::string, Write>> writes = {
      {"whole",
       [](const fs::path& p) {
         return writeFileAtomically(p, std::string_view("whole")).has_value();
       }},
      {"pieces",
       [](const fs::path& p) {
         return writeFileAtomicallyInPieces(
                    p, [](const FilePieceWriter& write) { return write("pie") && write("ces"); })
             .has_value();
       }},
      {"copied", [&](const fs::path& p) { return copyFileAtomically(source, p).has_value(); }},
  };
  struct Case {
    std::string label;
    fs::path linkTarget;  // what the link says
    bool chained;         // through a second link
    bool targetExists;
  };
  const std::vector<Case> cases = {
      {"absolute", elsewhere / "t.quorvale", false, true},
      {"relative", "../elsewhere/t.quorvale", false, true},
      {"chain", elsewhere / "t.quorvale", true, true},
      {"dangling", elsewhere / "t.quorvale", false, false},
  };
  const fs::path target = elsewhere / "t.quorvale";
  const fs::path link = links / "l.quorvale";
  for (const auto& [label, write] : writes) {
    for (const Case& c : cases) {
      SCOPED_TRACE(label + ", " + c.label);
      fs::remove(target);
      fs::remove(link);
      fs::remove(links / "second");
      if (c.targetExists) {
        ASSERT_TRUE(writeFileAtomically(target, std::string_view("old")).has_value());
        ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
      }
      if (c.chained) {
        fs::create_symlink(c.linkTarget, links / "second");
        fs::create_symlink("second", link);
      } else {
        fs::create_symlink(c.linkTarget, link);
      }
      ASSERT_TRUE(write(link));
      EXPECT_TRUE(fs::is_symlink(link));
      EXPECT_EQ(readWholeFile(target).value_or(""), label);
      if (c.targetExists && label != "copied") {
        struct stat info {};
        ASSERT_EQ(::stat(target.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, 0640u);
      }
      // No temporary left, and none was made beside the link.
      EXPECT_EQ(std::distance(fs::directory_iterator(elsewhere), fs::directory_iterator()), 1);
      EXPECT_EQ(std::distance(fs::directory_iterator(links), fs::directory_iterator()),
                c.chained ? 2 : 1);
    }
  }
  // A loop of links is refused, and nothing is written.
  fs::create_symlink("loop-b", links / "loop-a");
  fs::create_symlink("loop-a", links / "loop-b");
  const auto looped = writeFileAtomically(links / "loop-a", std::string_view("x"));
  ASSERT_FALSE(looped.has_value());
  EXPECT_EQ(looped.error(), std::make_error_code(std::errc::too_many_symbolic_link_levels));
  EXPECT_TRUE(fs::is_symlink(links / "loop-a"));
}

TEST_F(AtomicFile, TellsFilesWithOtherNames) {
  const fs::path file = folder_ / "a.quorvale";
  ASSERT_TRUE(writeFileAtomically(file, std::string_view("shared")).has_value());
  EXPECT_FALSE(hasOtherNames(file));
  fs::create_hard_link(file, folder_ / "b.quorvale");
  fs::create_symlink("a.quorvale", folder_ / "link.quorvale");
  EXPECT_TRUE(hasOtherNames(file));
  EXPECT_TRUE(hasOtherNames(folder_ / "link.quorvale"));
  EXPECT_FALSE(hasOtherNames(folder_ / "missing.quorvale"));
  EXPECT_FALSE(hasOtherNames(folder_));
}

// New files get 0666 less the umask; working that out must not change the umask under the
// files other threads create meanwhile.
TEST_F(AtomicFile, NewFilesTakeTheUmaskWithoutChangingItForOtherThreads) {
  const mode_t before = ::umask(027);
  struct Restore {
    mode_t mask;
    ~Restore() { ::umask(mask); }
  } restore{before};
  // In memory where the system has a folder there, so that many writes take little time.
  std::error_code error;
  const fs::path memory = "/dev/shm";
  const fs::path folder = fs::is_directory(memory, error) && ::access(memory.c_str(), W_OK) == 0
                              ? memory / ("atomic-file-umask-" + std::to_string(::getpid()))
                              : folder_ / "umask";
  fs::create_directories(folder);
  struct Remove {
    fs::path folder;
    ~Remove() { fs::remove_all(folder); }
  } remove{folder};
  const fs::path others = folder / "others";
  fs::create_directories(others);
  std::atomic<bool> writing = true;
  std::atomic<int> wrongModes = 0;
  std::atomic<int> created = 0;
  std::jthread creator([&] {
    const std::string path = (others / "made").string();
    while (writing) {
      const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      if (fd < 0) continue;
      struct stat info {};
      if (::fstat(fd, &info) == 0 && (info.st_mode & 0777) != 0640) ++wrongModes;
      ::close(fd);
      ::unlink(path.c_str());
      ++created;
    }
  });
  const fs::path file = folder / "new.png";
  for (int i = 0; i < 3000 && wrongModes == 0; ++i) {
    ASSERT_TRUE(writeFileAtomically(file, std::string_view("png")).has_value());
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    ASSERT_EQ(info.st_mode & 0777, 0640u);
    fs::remove(file);
  }
  writing = false;
  creator.join();
  EXPECT_GT(created.load(), 0);
  EXPECT_EQ(wrongModes.load(), 0);
}

// A program started while a write is under way (a file manager, a player) holds neither the
// temporary nor its lock.
TEST_F(AtomicFile, ProgramsStartedDuringAWriteHoldNoDescriptorOfIt) {
  const fs::path file = folder_ / "c.quorvale";
  std::string listing;
  std::string temporary;
  const auto written = writeFileAtomicallyInPieces(file, [&](const FilePieceWriter& write) {
    if (!write("begun")) return false;
    for (const auto& entry : fs::directory_iterator(folder_))
      if (entry.path().filename().string().starts_with(".c.quorvale"))
        temporary = entry.path().filename().string();
    int channel[2];
    if (::pipe2(channel, O_CLOEXEC) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, channel[1], STDOUT_FILENO);
    std::string program = "/bin/ls";
    std::string longForm = "-l";
    std::string descriptors = "/proc/self/fd";
    char* argv[] = {program.data(), longForm.data(), descriptors.data(), nullptr};
    pid_t child = -1;
    const bool spawned =
        ::posix_spawn(&child, program.c_str(), &actions, nullptr, argv, environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    ::close(channel[1]);
    char buffer[4096];
    ssize_t n = 0;
    while ((n = ::read(channel[0], buffer, sizeof buffer)) > 0) listing.append(buffer, n);
    ::close(channel[0]);
    if (spawned) ::waitpid(child, nullptr, 0);
    return spawned && write(" and done");
  });
  ASSERT_TRUE(written.has_value());
  ASSERT_FALSE(temporary.empty());
  ASSERT_NE(listing.find(" 1 -> pipe:"), std::string::npos) << listing;  // the child listed
  EXPECT_EQ(listing.find(temporary), std::string::npos) << listing;
}

// Writes under way in other threads give up at once when a process is about to end: the
// old file stays, the temporary goes, and later writes go on as usual.
TEST_F(AtomicFile, AbandonedWritesLeaveTheOldFileAndNoTemporary) {
  const fs::path file = folder_ / "d.quorvale";
  ASSERT_TRUE(writeFileAtomically(file, std::string_view("old")).has_value());
  std::promise<void> begun;
  std::promise<void> abandoned;
  std::future<std::expected<void, std::error_code>> write = std::async(std::launch::async, [&] {
    return writeFileAtomicallyInPieces(file, [&](const FilePieceWriter& piece) {
      if (!piece("half")) return false;
      begun.set_value();
      abandoned.get_future().wait();
      return piece(" and the rest");
    });
  });
  begun.get_future().wait();
  EXPECT_EQ(entries(), 2u);  // the file and the write's temporary
  abandonWritesUnderWay();
  EXPECT_EQ(entries(), 1u);  // gone at once, while its writer still waits
  abandoned.set_value();
  const auto outcome = write.get();
  ASSERT_FALSE(outcome.has_value());
  EXPECT_EQ(outcome.error(), std::make_error_code(std::errc::operation_canceled));
  EXPECT_EQ(readWholeFile(file).value_or(""), "old");
  EXPECT_EQ(entries(), 1u);

  ASSERT_TRUE(writeFileAtomically(file, std::string_view("later")).has_value());
  EXPECT_EQ(readWholeFile(file).value_or(""), "later");
}

TEST_F(AtomicFile, ReadsOnlyRegularFilesAndNeverWaitsForAWriter) {
  const fs::path fifo = folder_ / "x.quorvale";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Should the read wait for a writer, this one comes after a while and hands it a text, so
  // a waiting read shows as a wrong answer rather than a test that never ends.
  std::jthread writer([&] {
    std::this_thread::sleep_for(std::chrono::seconds(2));
    std::ofstream(fifo) << "{}";
  });
  const auto read = readWholeFile(fifo);
  ASSERT_FALSE(read.has_value());
  EXPECT_EQ(read.error(), notARegularFile());
  // Open it for reading too, so the writer's wait ends.
  const int drain = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  writer.join();
  ::close(drain);

  fs::create_directories(folder_ / "folder.quorvale");
  EXPECT_EQ(readWholeFile(folder_ / "folder.quorvale").error(),
            std::make_error_code(std::errc::is_a_directory));
  EXPECT_EQ(readWholeFile("/dev/null").error(), notARegularFile());
}

}  // namespace
}  // namespace quorvale
