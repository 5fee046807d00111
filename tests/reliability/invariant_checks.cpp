/*
 * Judges the state a program is in between two keys, and throws InvariantBroken with a message at
 * the first rule that does not hold. For the practice program, one check looks at the screen, the
 * setup, the main menu, the files on disk and the notices of a finished save or load. The order
 * matters: the setup step collects the file names in use, and the file step accepts new files by
 * those names. What a save wrote is remembered across checks, so that a later load can be compared
 * with it. The generator has a smaller check of its own, on its screen and its QSO files.
 */
#include "reliability/invariant_checks.h"

#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <sstream>

#include "practice/menus/group_selection.h"
#include "practice/setupfiles/setup_file_format.h"

namespace fs = std::filesystem;

namespace reliability {

namespace {
[[noreturn]] void broken(const std::string& what) { throw InvariantBroken(what); }

// Changes ASCII letters only, whatever the locale. File names pass through here before they are
// stored or looked up, so names that differ only in case count as one.
std::string upper(std::string text) {
  for (char& ch : text) {
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
  }
  return text;
}

// A file that is missing or cannot be opened reads as an empty string, so callers cannot tell it
// from an empty file.
std::string readBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

bool yesNo(const practice::YesNoWord& value) { return value.mode() != practice::YesNo::Other; }

// Both bounds are allowed values: with 5 to 100, 5 and 100 pass while 4 and 101 break the rule.
void expectRange(const char* field, int value, int low, int high) {
  if (value < low || value > high) {
    broken(std::string(field) + " is " + std::to_string(value) + ", outside " + std::to_string(low) + " to " +
           std::to_string(high));
  }
}

// A name has 2 to 255 characters, all printable ASCII, with no double quote and no small letters:
// "IN.TXT" passes, "in.txt" and "A" do not.
void expectName(const char* field, const std::string& name) {
  if (name.size() < 2 || name.size() > 255) {
    broken(std::string(field) + " has length " + std::to_string(name.size()));
  }
  for (char ch : name) {
    const auto byte = static_cast<unsigned char>(ch);
    if (ch == '"' || byte < 32 || byte >= 127 || (ch >= 'a' && ch <= 'z')) {
      broken(std::string(field) + " holds a character it may not: \"" + name + "\"");
    }
  }
}

// The stored fields of a setup, as a setup file carries them.
practice::Setup storedPart(practice::Setup setup) {
  // The argument is a copy, so clearing fields here leaves the caller's setup alone. A difference
  // in these fields alone does not count when a saved file is read back.
  setup.releaseDate.clear();
  setup.setupFileName.clear();
  for (auto& chars : setup.groupChars) chars.clear();
  return setup;
}

// Parses the bytes in file order: the program's name, its version, then the remaining items.
// Changing the order of the reads would put values into the wrong fields.
practice::Setup readBack(const std::string& bytes) {
  size_t at = 0;
  // The cast keeps a byte of 255 apart from the -1 that marks the end. The position is shared with
  // the test below, which uses it to see how far the reader came.
  practice::SetupItemReader reader(
      [&]() -> int { return at < bytes.size() ? static_cast<unsigned char>(bytes[at++]) : -1; });
  practice::Setup setup{};
  setup.programName = reader.readText(1);
  setup.programVersion = reader.readText(2);
  practice::readSetupItems(reader, setup);
  if (at != bytes.size()) broken("the setup file has bytes after its last item");
  return setup;
}
}  // namespace

// Rows and columns count from 1. Each cell must hold printable ASCII, 32 to 126, so a control
// character that reached the grid as text is caught here.
void checkScreen(const console::ScreenGrid& grid) {
  for (int row = 1; row <= console::kRows; ++row) {
    for (int column = 1; column <= console::kColumns; ++column) {
      const console::Cell& cell = grid.cell(row, column);
      if (cell.ch < 32 || cell.ch >= 127) {
        broken("cell " + std::to_string(row) + "," + std::to_string(column) + " holds byte " +
               std::to_string(cell.ch));
      }
      if (cell.foreground < 0 || cell.foreground > 31 || cell.background < 0 || cell.background > 15) {
        broken("cell " + std::to_string(row) + "," + std::to_string(column) + " has colours " +
               std::to_string(cell.foreground) + " on " + std::to_string(cell.background));
      }
    }
  }
  // The column may be one past the right edge, but the row gets no such allowance.
  if (grid.cursorRow() < 1 || grid.cursorRow() > console::kRows || grid.cursorColumn() < 1 ||
      grid.cursorColumn() > console::kColumns + 1) {
    broken("the cursor is at " + std::to_string(grid.cursorRow()) + "," +
           std::to_string(grid.cursorColumn()));
  }
}

// Directories and what they hold are left out. Each key is a bare file name, which is also the
// file's path relative to the directory, the form checkFiles looks up.
FileContents readTopLevelFiles(const fs::path& directory) {
  FileContents files;
  for (const auto& entry : fs::directory_iterator(directory)) {
    if (entry.is_regular_file()) files[entry.path().filename().string()] = readBytes(entry.path());
  }
  return files;
}

PracticeChecker::PracticeChecker(practice::PracticeProgram& program, console::Machine& machine,
                                 FileContents fixtureFiles)
    : program_(program), machine_(machine), fixture_(std::move(fixtureFiles)) {}

// The column counts from 1 and the string from 0, so column 27 compares from offset 26. The text
// must start exactly there, unlike the search anywhere in the row that countScreen does.
bool PracticeChecker::showing(int row, int column, const std::string& text) const {
  return machine_.screen().rowText(row).compare(static_cast<size_t>(column - 1), text.size(), text) == 0;
}

void PracticeChecker::check() {
  // Before the defaults are set there is no setup to check yet.
  if (program_.setup().programName.empty()) return;
  checkScreen(machine_.screen());
  checkSetup();
  // Both the prompt and the title must be in place, because the rules for the main menu, such as
  // no open files, need not hold on other screens or during a run.
  if (showing(21, 24, "Enter your choice:") && showing(3, 14, program_.setup().programName + ":  Morse")) {
    checkAtMainMenu();
  }
  checkFiles();
  checkSaveAndLoad();
  if (tally != nullptr) countScreen();
}

// A screen gets an entry in the tally only once it has been seen, so the tally's size is the
// number of different screens reached. The practice test expects 19, the number of markers here,
// so a new marker needs that figure changed too. A state that matches no marker adds nothing.
void PracticeChecker::countScreen() {
  struct Marker {
    const char* screen;
    int row;
    const char* text;
  };
  static constexpr Marker kMarkers[] = {
      {"main menu", 18, "(E) Exit this menu"},
      {"practice run", 24, "Press Esc to exit."},
      {"practice over", 24, "Practice is over"},
      {"load menu", 4, "Setup file specification and loading"},
      {"save menu", 4, "Setup file specification and saving"},
      {"setup done", 5, "Done "},
      {"failure notice", 16, "Press any key to continue."},
      {"rates menu", 4, "Transmission rates:"},
      {"tone menu", 4, "Tone frequency control"},
      {"limits menu", 4, "Current practice session length limits:"},
      {"response menu", 4, "Keyboard response parameters:"},
      {"source menu", 3, "Character sources (choose 1):"},
      {"groups menu", 4, "Character group selection and definition"},
      {"custom group entry", 8, "Enter the new characters"},
      {"colours menu", 4, "Set the color of foreground and background:"},
      {"file name entry", 6, "Enter 'V' to view the working directory."},
      {"directory view", 25, "Press any key to continue."},
      {"defaults question", 5, "Re-establish default settings?"},
      {"notice", 24, "Press any key to continue. "},
  };
  for (const auto& marker : kMarkers) {
    if (machine_.screen().rowText(marker.row).find(marker.text) != std::string::npos) {
      ++(*tally)[marker.screen];
    }
  }
}

void PracticeChecker::checkSetup() {
  const practice::Setup& s = program_.setup();
  // A window that starts at row 9 is taken as the sign of a practice run. Only then may the source
  // be Again; at any other time it breaks the rule below.
  const bool inRun = machine_.screen().windowTop() == 9;
  if (s.keyboardResponse == practice::YesNo::Yes && s.characterSource == practice::Source::Keyboard) {
    broken("keyboard response mode with the KEYBOARD source");
  }
  if (s.keyboardResponse == practice::YesNo::Yes && s.speakerOutput != practice::YesNo::Yes) {
    broken("keyboard response mode with the speaker off");
  }
  if (s.keyboardResponse == practice::YesNo::Yes && s.videoDisplay == practice::Display::All) {
    broken("keyboard response mode showing ALL characters");
  }
  const practice::SourceWord& source = s.characterSource;
  if (source == practice::Source::Other || (!inRun && source == practice::Source::Again)) {
    broken("characterSource is \"" + source.text() + "\"");
  }
  if (s.videoDisplay != practice::Display::All && s.videoDisplay != practice::Display::Missed &&
      s.videoDisplay != practice::Display::No) {
    broken("videoDisplay is \"" + s.videoDisplay.text() + "\"");
  }
  for (const practice::YesNoWord* flag :
       {&s.speakerOutput, &s.printerOutput, &s.fileOutput, &s.keyboardResponse}) {
    if (!yesNo(*flag)) broken("a yes/no output field is \"" + flag->text() + "\"");
  }
  for (size_t g = 1; g <= 6; ++g) {
    if (!yesNo(s.groupSelected[g])) {
      broken("groupSelected" + std::to_string(g) + " is \"" + s.groupSelected[g].text() + "\"");
    }
  }
  for (size_t c = 1; c <= 3; ++c) {
    if (!yesNo(s.customSelected[c])) broken("customSelected" + std::to_string(c) + " is not YES or NO");
    const std::string& chars = s.customChars[c];
    // Only the third custom group may be empty. Otherwise a group has 2 to 30 characters, so a
    // single character is refused in all three.
    if (!(c == 3 && chars.empty()) && (chars.size() < 2 || chars.size() > 30)) {
      broken("customChars" + std::to_string(c) + " has " + std::to_string(chars.size()) + " characters");
    }
    if (chars.find('"') != std::string::npos) {
      broken("customChars" + std::to_string(c) + " holds a double quote");
    }
  }
  expectRange("elementRate", s.elementRate, 5, 100);
  expectRange("pauseRate", s.pauseRate, 5, 100);
  expectRange("toneFrequency", s.toneFrequency, 50, 4000);
  expectRange("repeatMissed", s.repeatMissed, 0, 20);
  expectRange("minuteLimit", s.minuteLimit, 0, 1000);
  expectRange("characterLimit", s.characterLimit, 0, 10008);
  // Zero passes, and so does the upper bound, as 10008 is 139 times 72. A limit of 100 is in range
  // but fails here.
  if (s.characterLimit % 72 != 0) {
    broken("characterLimit " + std::to_string(s.characterLimit) + " is not a step of 72");
  }
  expectRange("foregroundColor", s.foregroundColor, 0, 15);
  expectRange("backgroundColor", s.backgroundColor, 0, 15);
  expectName("setupFileName", s.setupFileName);
  expectName("inputFileName", s.inputFileName);
  expectName("outputFileName", s.outputFileName);
  // Names are added at every check and never taken out, so a file written under an earlier name
  // stays accounted for after the user picks another.
  namedFiles_.insert(upper(s.setupFileName));
  namedFiles_.insert(upper(s.inputFileName));
  namedFiles_.insert(upper(s.outputFileName));
}

void PracticeChecker::checkAtMainMenu() {
  const practice::Setup& s = program_.setup();
  // The characters are worked out afresh from the selected groups, so a change of selection that
  // did not reach practiceChars shows up on return to the main menu.
  if (s.practiceChars != practice::selectedGroupChars(s)) {
    broken("practiceChars \"" + s.practiceChars + "\" is not the selected groups' \"" +
           practice::selectedGroupChars(s) + "\"");
  }
  if (s.practiceChars.empty() && s.characterSource == practice::Source::Group) {
    broken("the GROUP source with no group selected");
  }
  const auto& grid = machine_.screen();
  if (grid.foreground() != s.foregroundColor || grid.background() != s.backgroundColor) {
    broken("the main menu is drawn in " + std::to_string(grid.foreground()) + " on " +
           std::to_string(grid.background()) + ", the setup says " + std::to_string(s.foregroundColor) +
           " on " + std::to_string(s.backgroundColor));
  }
  if (program_.machine().files().isOpen(1) || program_.machine().files().isOpen(2)) {
    broken("a file is still open at the main menu");
  }
}

// Compares size and modification time with those of the last call for the same path, then stores
// the new ones. A second call straight after the first therefore reports no change. A missing file
// is kept as -1 and -1, so its removal or return counts as a change.
bool PracticeChecker::changedSince(const fs::path& path) {
  struct stat info = {};
  std::pair<long long, long long> seen{-1, -1};
  if (::stat(path.c_str(), &info) == 0) {
    seen = {static_cast<long long>(info.st_size),
            static_cast<long long>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec};
  }
  auto& last = lastSeen_[path.string()];
  const bool changed = last != seen;
  last = seen;
  return changed;
}

void PracticeChecker::checkFiles() {
  const fs::path root = machine_.workingDirectory();
  // A file appearing changes its directory's time; a fixture file's change its own. Time
  // stamps are coarse, so every so often the whole tree is looked at regardless.
  bool changed = ++checks_ % 64 == 0;
  // The call stands before the "||" so that it is made even when a change is already known. The
  // other way round it would be skipped, and the old stamp would raise a change again at the next
  // check.
  changed = changedSince(root) || changed;
  // A file created inside ADIR changes the time of ADIR and not that of the root, so it is watched
  // separately.
  changed = changedSince(root / "ADIR") || changed;
  for (const auto& [name, bytes] : fixture_) changed = changedSince(root / name) || changed;
  // A file accepted earlier stays accepted, since namedFiles_ only grows, so an unchanged tree
  // needs no second walk.
  if (!changed) return;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    const std::string relative = fs::relative(it->path(), root).string();
    if (it->is_directory()) continue;
    const std::string name = upper(relative);
    // The fixture is looked up by the path as it stands on disk, the named files by its upper-case
    // form. A file in a subdirectory must have been named with its directory, as in "ADIR/X.TXT".
    if (fixture_.contains(relative)) {
      // A file the user had must keep its bytes unless he named it as a file to write.
      if (!namedFiles_.contains(name) && readBytes(it->path()) != fixture_[relative]) {
        broken("the file " + relative + " was changed though the user never named it");
      }
      continue;
    }
    // Printer output goes to LPT1.PRN without the user naming a file, so it may appear at any
    // time.
    if (name == "LPT1.PRN" || namedFiles_.contains(name)) continue;
    broken("the file " + relative + " appeared, which nobody named");
  }
}

void PracticeChecker::checkSaveAndLoad() {
  const practice::Setup& s = program_.setup();
  const std::string& name = s.setupFileName;
  if (showing(5, 27, "Done saving " + name)) {
    const std::string bytes = readBytes(machine_.files().pathOf(name));
    // Equal bytes show that the file is what the writer produces for this setup. Reading it back
    // below tests the other half, that the reader gets the same values out of it.
    if (bytes != practice::setupFileText(s)) broken("the saved file " + name + " does not hold the setup");
    practice::Setup back;
    try {
      back = readBack(bytes);
    } catch (const console::DeviceError& error) {
      broken("the saved file " + name + " does not read back: " + error.message());
    }
    if (storedPart(back) != storedPart(s)) broken("the saved file " + name + " reads back to another setup");
    // Saving again under the same name replaces the entry, so a load is held against the latest
    // save.
    saved_[upper(name)] = Saved{bytes, s};
  }
  if (showing(5, 27, "Done loading " + name)) {
    const auto found = saved_.find(upper(name));
    // A file that was not saved during this sequence has no known setup to compare with.
    if (found == saved_.end()) return;
    // The file may have been overwritten since the save, for example as an output text file, and
    // then the remembered setup no longer describes it.
    if (readBytes(machine_.files().pathOf(name)) != found->second.bytes) return;
    practice::Setup expected = found->second.setup;
    // Text in the colour of its background could not be read, so a load is expected to replace
    // equal colours: 7 on 7 comes back as 10 on 0, while 7 on 1 stays.
    if (expected.foregroundColor == expected.backgroundColor) {
      expected.foregroundColor = 10;
      expected.backgroundColor = 0;
    }
    expected.setupFileName = s.setupFileName;
    // The whole setup is compared here, not just its stored part, so releaseDate and groupChars
    // must also match what they were at the save.
    if (expected != s) broken("loading " + name + " did not bring back the setup saved in it");
  }
}

void GeneratorChecker::check() {
  if (program_.programName.empty()) return;
  checkScreen(machine_.screen());
  const fs::path root = machine_.workingDirectory();
  std::set<std::string> allowed;
  for (int n = 1; n <= 21; ++n) allowed.insert("QSO-" + std::to_string(n) + ".TXT");
  for (const auto& entry : fs::directory_iterator(root)) {
    if (!allowed.contains(entry.path().filename().string())) {
      broken("the file " + entry.path().filename().string() +
             " appeared, which the generator does not write");
    }
  }
  // Offset 29 is column 30, and 18 is the length of the prompt.
  const bool atMenu = machine_.screen().rowText(16).compare(29, 18, "Enter your choice:") == 0;
  // The contents are judged only at the menu and once the last file exists, because during
  // generation the files may be half written.
  if (!atMenu || !fs::exists(root / "QSO-21.TXT")) return;
  std::string joined;
  // The files are joined by number, 1 to 20. A directory listing could put QSO-10 before QSO-2.
  for (int n = 1; n <= 20; ++n) joined += readBytes(root / ("QSO-" + std::to_string(n) + ".TXT"));
  if (joined != readBytes(root / "QSO-21.TXT")) broken("QSO-21.TXT is not QSO-1.TXT to QSO-20.TXT joined");
  // Line breaks are not in the permitted set, so the files must be unbroken text. QSO-21.TXT
  // equals the joined text by now, so this covers it as well.
  for (char ch : joined) {
    const bool allowedChar = (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == ' ' || ch == '.' ||
                             ch == ',' || ch == '?' || ch == '-' || ch == '+';
    if (!allowedChar) broken("a QSO file holds byte " + std::to_string(static_cast<unsigned char>(ch)));
  }
}

}  // namespace reliability
