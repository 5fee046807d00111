// Key G: the twenty practice files and QSO-21.TXT, their replacement, and the failures that
// end a generation early.
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <functional>

#include "support/generator_fixture.h"
#include "support/qso_checks.h"

namespace fs = std::filesystem;

namespace {

using FileWriting = GeneratorFixture;

std::array<std::string, 21> generatedAt(int timeOfDay) {
  GeneratorSession session;
  session.platform.setStartTimeOfDay(timeOfDay);
  EXPECT_EQ(session.runKeys("G"), -1);
  std::array<std::string, 21> files;
  for (int n = 1; n <= 21; ++n) {
    files[static_cast<size_t>(n - 1)] = session.readFile(GeneratorSession::qsoName(n));
  }
  return files;
}

TEST_F(FileWriting, KeyGWritesTwentyTextsAndTheirConcatenation) {
  writeFile("QSO-5.TXT", std::string(5000, 'x'));  // longer than any text
  ::chmod(file("QSO-5.TXT").c_str(), 0640);
  writeFile("QSO-22.TXT", "KEEP ME");
  writeFile("target.txt", "old");
  fs::create_symlink("target.txt", file("QSO-7.TXT"));

  EXPECT_EQ(runKeys("G"), -1);  // back at the menu, waiting
  EXPECT_EQ(row(6), testing_support::rowWith(15, "DITDAH2:  QSO Practice File Generator, version 1.1"));
  EXPECT_FALSE(machine.files().isOpen(1));
  EXPECT_FALSE(machine.files().isOpen(2));

  for (int n = 1; n <= 20; ++n) {
    SCOPED_TRACE(qsoName(n));
    ASSERT_TRUE(fs::exists(file(qsoName(n))));
    testing_support::checkQsoText(readFile(qsoName(n)));
  }
  EXPECT_EQ(readFile("QSO-21.TXT"), joinedPracticeFiles());
  EXPECT_EQ(readFile("QSO-5.TXT").find('x'), std::string::npos);
  EXPECT_EQ(fs::status(file("QSO-5.TXT")).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_TRUE(fs::is_symlink(file("QSO-7.TXT")));
  EXPECT_EQ(readFile("target.txt"), readFile("QSO-7.TXT"));
  EXPECT_EQ(readFile("QSO-22.TXT"), "KEEP ME");
  EXPECT_FALSE(fs::exists(file("QSO-01.TXT")));
  EXPECT_FALSE(fs::exists(file("QSO-0.TXT")));
}

TEST_F(FileWriting, TheLastTextStaysOnTheProgressScreenUntilTheMenuReplacesIt) {
  startUp();
  program.GENERATEFILES();
  EXPECT_EQ(row(4), testing_support::rowWith(30, "Generating QSO-20.TXT"));
  const std::string last = readFile("QSO-20.TXT");
  std::string shown;
  for (int r = 8; r <= 12; ++r) shown += at(r, 1);
  EXPECT_EQ(shown.substr(0, last.size()), last);  // wrapped at column 80, never scrolled
  EXPECT_EQ(row(7), "");
}

TEST(FileWritingSeeds, TheSameSecondsGiveTheSameFiles) {
  const auto first = generatedAt(10 * 3600 + 15 * 60 + 7);
  EXPECT_EQ(generatedAt(11 * 3600 + 40 * 60 + 7), first);
  EXPECT_NE(generatedAt(11 * 3600 + 40 * 60 + 8), first);
}

TEST_F(FileWriting, ASecondGContinuesTheSequence) {
  // What the second set must be: the draws that follow the first set, the type rule included.
  startUp();
  program.GENERATEFILES();
  const std::string firstSet = readFile("QSO-21.TXT");
  const int lastTypeOfFirstSet = program.qsoType;
  const std::string expectedNext = composeOne();
  EXPECT_NE(program.qsoType, lastTypeOfFirstSet);

  GeneratorSession twice;
  EXPECT_EQ(twice.runKeys("GG"), -1);
  EXPECT_NE(twice.readFile("QSO-21.TXT"), firstSet);
  EXPECT_EQ(twice.readFile("QSO-1.TXT"), expectedNext);
  EXPECT_EQ(twice.readFile("QSO-21.TXT"), twice.joinedPracticeFiles());
}

// A fault in the file system ends the generation at the file it hits.
struct Fault {
  const char* name;
  int failingFile;  // 21: QSO-21.TXT itself, before any practice file
  const char* message;
  bool needsPermissions;  // root ignores file permissions
  std::function<void(GeneratorSession&)> arrange;
  std::function<void(GeneratorSession&)> restore = [](GeneratorSession&) {};
};

TEST(FileWritingFaults, AFailingFileStopsTheGenerationShowsWhyAndReturnsToTheMenu) {
  const Fault faults[] = {
      {"a directory in the way", 3, "Permission denied", false,
       [](GeneratorSession& s) { fs::create_directory(s.file("QSO-3.TXT")); }},
      {"a full disk", 3, "Disk full", false,
       [](GeneratorSession& s) { fs::create_symlink("/dev/full", s.file("QSO-3.TXT")); }},
      {"a read-only practice file", 5, "Permission denied", true,
       [](GeneratorSession& s) {
         s.writeFile("QSO-5.TXT", "OLD TEXT");
         ::chmod(s.file("QSO-5.TXT").c_str(), 0444);
       }},
      {"a working directory without write access", 21, "Permission denied", true,
       [](GeneratorSession& s) { ::chmod(s.machine.workingDirectory().c_str(), 0555); },
       [](GeneratorSession& s) { ::chmod(s.machine.workingDirectory().c_str(), 0755); }},
  };
  for (const Fault& fault : faults) {
    SCOPED_TRACE(fault.name);
    if (fault.needsPermissions && ::geteuid() == 0) continue;
    GeneratorSession s;
    fault.arrange(s);
    EXPECT_EQ(s.runKeys("G"), -1);  // waiting on the failure notice
    EXPECT_EQ(s.row(10), testing_support::rowWith(10, fault.message));
    EXPECT_EQ(s.row(11),
              testing_support::rowWith(10, "while writing " + GeneratorSession::qsoName(fault.failingFile)));
    EXPECT_EQ(s.row(16), testing_support::rowWith(27, "Press any key to continue."));
    EXPECT_FALSE(s.machine.files().isOpen(1));
    EXPECT_FALSE(s.machine.files().isOpen(2));

    // Files finished before the fault are complete, and QSO-21.TXT begins with all of them.
    std::string finished;
    const int finishedFiles = fault.failingFile <= 20 ? fault.failingFile - 1 : 0;
    for (int n = 1; n <= finishedFiles; ++n) {
      const std::string text = s.readFile(GeneratorSession::qsoName(n));
      testing_support::checkQsoText(text);
      finished += text;
    }
    if (fault.failingFile <= 20) {
      EXPECT_TRUE(s.readFile("QSO-21.TXT").starts_with(finished));
      EXPECT_FALSE(fs::exists(s.file(GeneratorSession::qsoName(fault.failingFile + 1))));
    } else {
      EXPECT_FALSE(fs::exists(s.file("QSO-1.TXT")));
    }
    if (fault.failingFile == 5) {
      EXPECT_EQ(s.readFile("QSO-5.TXT"), "OLD TEXT");
    }

    // A key brings the menu back, ready for another try (the fault is still there).
    generator::GeneratorProgram second(s.machine);
    s.platform.type("Gx");
    EXPECT_THROW(second.run(), console::ScriptExhausted);
    fault.restore(s);
    EXPECT_EQ(s.row(6), testing_support::rowWith(15, "DITDAH2:  QSO Practice File Generator, version 1.1"));
  }
}

TEST(FileWritingFaults, AFailureOpeningTheNextFileLeavesTheSpecialFileExactlyTheFinishedOnes) {
  GeneratorSession s;
  fs::create_directory(s.file("QSO-3.TXT"));
  EXPECT_EQ(s.runKeys("G"), -1);
  EXPECT_EQ(s.readFile("QSO-21.TXT"), s.readFile("QSO-1.TXT") + s.readFile("QSO-2.TXT"));
}

}  // namespace

namespace {
// The terminal's view of key G: every screen presented, on a clock that moves `step` seconds
// each time it is read (a slow disk when large, a fast one when 0).
class WatchedPlatform final : public console::Platform {
 public:
  double step = 0;
  std::vector<std::string> headings;  // row 4 of each screen presented
  std::vector<std::string> texts;     // row 8 of each

  double now() override {
    inner_.advance(step);
    return inner_.now();
  }
  std::optional<console::KeyString> readKey() override { return inner_.readKey(); }
  void waitUntil(double deadline, bool wakeOnKey) override { inner_.waitUntil(deadline, wakeOnKey); }
  void present(const console::ScreenGrid& grid) override {
    headings.push_back(grid.rowText(4));
    texts.push_back(grid.rowText(8));
  }
  console::ToneSink& toneSink() override { return inner_.toneSink(); }
  std::string timeOfDay() override { return inner_.timeOfDay(); }
  std::filesystem::path workingDirectory() override { return inner_.workingDirectory(); }

 private:
  console::ScriptedPlatform inner_;
};
}  // namespace

TEST(FileWritingProgress, TheProgressScreenReachesTheTerminalWhileTheFilesAreWritten) {
  for (const double step : {0.3, 0.0}) {
    SCOPED_TRACE(step);
    WatchedPlatform platform;
    platform.step = step;
    console::Machine machine(platform);
    generator::GeneratorProgram program(machine);
    program.GENDEFAULTS();
    program.LOADPHRASES();
    program.GENERATEFILES();
    std::vector<std::string> shown;
    for (size_t i = 0; i < platform.headings.size(); ++i) {
      if (platform.headings[i].find("Generating") == std::string::npos) continue;
      shown.push_back(platform.headings[i]);
      EXPECT_TRUE(i == 0 || !platform.texts[i].empty()) << i;  // each after its text was written
    }
    if (step > 0) {
      ASSERT_EQ(shown.size(), 21u);  // the start, then every text as it is done
      for (int n = 1; n <= 20; ++n) {
        EXPECT_NE(shown[static_cast<size_t>(n)].find("QSO-" + std::to_string(n) + ".TXT"), std::string::npos);
      }
    } else {
      EXPECT_EQ(shown.size(), 1u);  // a disk that takes no time: the start, and no drawing to slow G
    }
  }
}
