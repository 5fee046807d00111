// Faults while the programs run on the scripted machine: the input file truncated or removed
// during a run, a stop signal at every step of a session that saves a setup and runs, and
// the permission faults of an unprivileged user (a read-only setup file, output file,
// printer spool or directory, an unreadable input or setup file).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <set>

#include "console/machine.h"
#include "console/scripted_platform.h"
#include "practice/practice_program.h"
#include "practice/setupfiles/setup_file_format.h"
#include "reliability/hooked_platform.h"

namespace fs = std::filesystem;

namespace {
using reliability::HookedPlatform;

std::string readBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}
void writeBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::set<std::string> names(const fs::path& directory) {
  std::set<std::string> found;
  for (const auto& entry : fs::directory_iterator(directory)) found.insert(entry.path().filename().string());
  return found;
}

// A text of `size` bytes, every one of them a sendable character.
std::string practiceText(size_t size) {
  std::string text;
  const std::string pattern = "CQ DE DL1ABC = PSE K ";
  while (text.size() < size) text += pattern;
  text.resize(size);
  return text;
}

struct Session {
  console::ScriptedPlatform scripted;
  HookedPlatform platform{scripted};
  console::Machine machine{platform};
  practice::PracticeProgram program{machine};
  Session() {
    program.SETDEFAULTS();
    program.LOADTABLE();
  }
  fs::path file(const std::string& name) const { return machine.workingDirectory() / name; }
  void fileRun() {
    program.setup().characterSource = practice::Source::File;
    program.setup().inputFileName = "IN.TXT";
    program.setup().fileOutput = practice::YesNo::Yes;
    program.setup().outputFileName = "OUT.TXT";
    program.setup().speakerOutput = practice::YesNo::No;
    program.SETTIMING();
    program.MORSELOOP();
  }
};

TEST(FaultInjection, InputFileTruncatedOrRemovedDuringARunEndsItCleanly) {
  // Larger than the reader's buffer, so a change during the run is seen by it.
  const std::string text = practiceText(200'000);
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> fault;
    size_t sent;  // characters the run sends
  };
  const Case cases[] = {
      {"truncated", [](const fs::path& in) { fs::resize_file(in, 70'000); }, 70'000},
      {"removed", [](const fs::path& in) { fs::remove(in); }, 200'000},
      {"replaced by a short file",
       [](const fs::path& in) {
         writeBytes(in.string() + ".new", "E");
         fs::rename(in.string() + ".new", in);
       },
       200'000},
      {"emptied", [](const fs::path& in) { fs::resize_file(in, 0); }, 65'536},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Session s;
    writeBytes(s.file("IN.TXT"), text);
    s.platform.atPoll = [&](size_t polls) {
      if (polls == 1000) c.fault(s.file("IN.TXT"));
    };
    s.scripted.key("x", 1e6);  // the key after the end lines
    s.fileRun();
    EXPECT_NE(s.machine.screen().rowText(24).find("Practice is over"), std::string::npos);
    EXPECT_EQ(readBytes(s.file("OUT.TXT")), text.substr(0, c.sent));
    EXPECT_FALSE(s.machine.files().isOpen(1));
    EXPECT_EQ(s.program.setup().characterSource, practice::Source::File);
  }
}
// The session of a user who changes the rate, saves over his old setup file and runs a file
// with an output text file; a stop signal (Ctrl-C, a hang-up, kill) may come at any moment.
struct SignalCase {
  std::string oldSetupFile;
  std::string newSetupFile;
};

void scriptSession(console::ScriptedPlatform& platform) {
  platform.type("T1\x1b");          // one word a minute faster
  platform.type("IS");              // the speaker off
  platform.type("IIN.TXT\r");       // the input text file
  platform.type("OOUT.TXT\r\x1b");  // the output text file
  platform.type("SSx\x1b");         // save, leave the save menu
  platform.type("E");               // run
  platform.key("x", 1000);          // after the end lines
  platform.type("Qx");              // quit through the notice
}

TEST(FaultInjection, AStopSignalAtAnyStepLeavesTheOldOrTheNewSetupFileAndNoScraps) {
  const std::string oldFile = practice::setupFileText(practice::defaultSetup());
  const std::string input = practiceText(300);
  // One session without a signal: how many steps it takes, and the new file.
  size_t steps = 0;
  std::string newFile;
  {
    Session s;
    writeBytes(s.file("DITDAH1.CFG"), oldFile);
    writeBytes(s.file("IN.TXT"), input);
    scriptSession(s.scripted);
    EXPECT_EQ(s.program.run(), 0);
    steps = s.platform.steps();
    newFile = readBytes(s.file("DITDAH1.CFG"));
    ASSERT_NE(newFile, oldFile);
    EXPECT_EQ(readBytes(s.file("OUT.TXT")), input);
  }
  size_t sawOld = 0;
  size_t sawNew = 0;
  for (size_t at = 1; at <= steps; ++at) {
    SCOPED_TRACE("signal at step " + std::to_string(at) + " of " + std::to_string(steps));
    fs::path directory;
    {
      console::ScriptedPlatform scripted;
      directory = scripted.workingDirectory();
      writeBytes(directory / "DITDAH1.CFG", oldFile);
      writeBytes(directory / "IN.TXT", input);
      {
        HookedPlatform platform(scripted);
        platform.atStep = [at](size_t step) {
          if (step == at) throw console::SignalStop{SIGTERM};
        };
        console::Machine machine(platform);
        practice::PracticeProgram program(machine);
        scriptSession(scripted);
        EXPECT_THROW(program.run(), console::SignalStop);
      }
      // The program has unwound and its machine is gone, as when main returns.
      const std::string setupFile = readBytes(directory / "DITDAH1.CFG");
      EXPECT_TRUE(setupFile == oldFile || setupFile == newFile);
      sawOld += setupFile == oldFile ? 1u : 0u;
      sawNew += setupFile == newFile ? 1u : 0u;
      EXPECT_EQ(readBytes(directory / "IN.TXT"), input);
      for (const auto& name : names(directory)) {
        EXPECT_TRUE(name == "DITDAH1.CFG" || name == "IN.TXT" || name == "OUT.TXT") << name;
      }
    }
    if (::testing::Test::HasFailure()) break;
  }
  EXPECT_GT(sawOld, 0u);
  EXPECT_GT(sawNew, 0u);
  std::printf("stop signal at each of %zu steps: old file left %zu times, new file %zu times\n", steps,
              sawOld, sawNew);
}

// Runs `scenario` as an unprivileged user (in a child process when the tests run as root,
// since root passes every permission check); true when every expectation of it held.
bool asUnprivileged(const std::function<bool()>& scenario) {
  if (::geteuid() != 0) return scenario();
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child == 0) {
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
    ::_exit(scenario() ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool expect(bool condition, const std::string& what) {
  if (!condition) std::fprintf(stderr, "expectation failed: %s\n", what.c_str());
  return condition;
}

TEST(FaultInjection, PermissionFaultsAreReportedAndTouchNothing) {
  struct Case {
    const char* what;
    std::function<void(Session&)> arrange;  // makes the fault
    const char* keys;                       // from the main menu
    const char* message;
    const char* untouched;  // a file whose bytes must stay
  };
  const Case cases[] = {
      {"saving over a read-only setup file",
       [](Session& s) {
         writeBytes(s.file("DITDAH1.CFG"), "kept\r\n");
         ::chmod(s.file("DITDAH1.CFG").c_str(), 0444);
       },
       "SS", "Permission denied", "DITDAH1.CFG"},
      {"saving a new file into a read-only directory",
       [](Session& s) {
         fs::create_directory(s.file("RO"));
         writeBytes(s.file("RO/A.CFG"), "kept\r\n");
         ::chmod(s.file("RO").c_str(), 0555);
       },
       "SCRO/B.CFG\rS", "Permission denied", "RO/A.CFG"},
      {"loading an unreadable setup file",
       [](Session& s) {
         writeBytes(s.file("DITDAH1.CFG"), practice::setupFileText(practice::defaultSetup()));
         ::chmod(s.file("DITDAH1.CFG").c_str(), 0200);
       },
       "LL", "Permission denied", "DITDAH1.CFG"},
      {"a read-only output text file",
       [](Session& s) {
         writeBytes(s.file("OUT.TXT"), "kept");
         ::chmod(s.file("OUT.TXT").c_str(), 0444);
       },
       "IOOUT.TXT\r\x1b"
       "E",
       "Permission denied", "OUT.TXT"},
      {"an unreadable input text file",
       [](Session& s) {
         writeBytes(s.file("IN.TXT"), "kept");
         ::chmod(s.file("IN.TXT").c_str(), 0200);
       },
       "IIIN.TXT\r\x1b"
       "E",
       "Permission denied", "IN.TXT"},
      {"a read-only printer spool",
       [](Session& s) {
         writeBytes(s.file("LPT1.PRN"), "kept");
         ::chmod(s.file("LPT1.PRN").c_str(), 0444);
       },
       "IP\x1b"
       "E",
       "Permission denied", "LPT1.PRN"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_TRUE(asUnprivileged([&] {
      Session s;
      ::chmod(s.machine.workingDirectory().c_str(), 0777);
      c.arrange(s);
      const std::string before = readBytes(s.file(c.untouched));
      s.scripted.type(c.keys);
      try {
        s.program.run();
      } catch (const console::ScriptExhausted&) {
        // waiting at the failure notice
      }
      bool held = expect(s.machine.screen().rowText(10).substr(9, std::string(c.message).size()) == c.message,
                         std::string("row 10 shows ") + s.machine.screen().rowText(10));
      held = expect(readBytes(s.file(c.untouched)) == before, "the file kept its bytes") && held;
      held = expect(!s.program.setup().setupFileName.empty(), "the setup is there") && held;
      ::chmod(s.file("RO").c_str(), 0755);
      return held;
    }));
  }
}
}  // namespace
