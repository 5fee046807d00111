// The built-in phrase tables and the two no-repeat draws.
#include <string>

#include "support/generator_fixture.h"

namespace {

// Checks the loaded phrase tables against known shapes and texts, then the two draws that pick
// from them. Tables count positions from 1 and remember the last position drawn in previousPick,
// while both draws put their result in the shared workText. startUp() must come first, since it
// fills the tables and sets the remembered positions back to 1. After useScript() the draws take
// their random values from the script, so a test can force a rejected draw and count the values
// used; the last test uses the machine's own generator instead.
struct TableShape {
  int number;
  int capacity;
  int count;
};

constexpr TableShape kShapes[] = {
    {1, 100, 58}, {2, 20, 9},  {3, 20, 17},  {4, 100, 79}, {5, 20, 6},   {6, 20, 9},
    {7, 80, 72},  {8, 50, 40}, {9, 50, 20},  {10, 20, 7},  {11, 50, 10}, {12, 50, 42},
    {13, 20, 8},  {14, 50, 6}, {15, 50, 24}, {16, 20, 6},
};

// Lower-case letters, apostrophes and slashes are among the characters refused, so a new phrase
// that needs one must extend this set.
bool phraseCharacter(char ch) {
  return (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == ' ' || ch == '.' || ch == ',' ||
         ch == '?' || ch == '-';
}

using PhraseTables = GeneratorFixture;

TEST_F(PhraseTables, LoadGivesEveryTableItsCountCapacityAndEndMarker) {
  startUp();
  int total = 0;
  for (const auto& shape : kShapes) {
    SCOPED_TRACE("table " + std::to_string(shape.number));
    const generator::PhraseTable& table = *program.tableInOrder(shape.number);
    EXPECT_EQ(table.capacity, shape.capacity);
    EXPECT_EQ(table.count, shape.count);
    // The end marker takes the position after the last phrase, so a table can never be filled to
    // its capacity. Table 3 holds 17 phrases and its marker stands at 18 of 20.
    EXPECT_LE(table.count + 1, table.capacity);
    EXPECT_GE(table.count, 6);
    EXPECT_EQ(table.at(table.count + 1), "-1");
    EXPECT_EQ(table.at(0), "");
    for (int position = 1; position <= table.count; ++position) {
      const std::string& phrase = table.at(position);
      EXPECT_GE(phrase.size(), 1u) << position;
      // The limit is reached, not just approached: question 38, listed in the next test, is
      // exactly 40 characters long.
      EXPECT_LE(phrase.size(), 40u) << position;
      for (char ch : phrase) EXPECT_TRUE(phraseCharacter(ch)) << position << ": " << phrase;
    }
    total += table.count;
  }
  // A second check on the counts above: the 16 of them add up to 413, so adding a phrase means
  // changing both its table's count and this sum.
  EXPECT_EQ(total, 413);
}

TEST_F(PhraseTables, PhrasesStandAtTheirPositions) {
  startUp();
  struct Spot {
    // A reference, so the spots read the program's own tables and must not outlive it.
    const generator::PhraseTable& table;
    int position;
    const char* text;
  };
  const Spot spots[] = {
      {program.antennaTable, 1, "2 ELEMENT QUAD"},
      {program.antennaTable, 33, "DIPOLE UP 50 FT"},
      {program.antennaTable, 58, "VERT UP 50 FT"},
      {program.greetingTable, 3, "RR "},
      {program.greetingTable, 9, "THKS FER RPLY."},
      {program.weatherTable, 17, "STORMED BAD LAST NIGHT."},
      {program.nameTable, 1, "ARCHIE"},
      {program.nameTable, 58, "MARY KAY"},
      {program.nameTable, 79, "WELDON"},
      {program.experienceTable, 6, "HAD MY CALL FOR"},
      {program.nameIntroTable, 2, "HI, IM"},
      {program.cityTable, 35, "JEFFERSON CITY, MO"},
      {program.cityTable, 72, "WHEELING, WV"},
      {program.qthTable, 40, "SENDING FROM"},
      {program.powerTable, 20, "350 WTS"},
      {program.copyQuestionTable, 10, "HW DO U REC?"},
      {program.questionTable, 16, "LIKE HORSES?"},
      {program.questionTable, 19, "LIKE HORSES?"},
      {program.questionTable, 38, "KNOW ANYONE WHO HAS BUILT A TRANSMITTER?"},
      {program.receiverTable, 8, "NATIONAL HRD60"},
      {program.rstPhraseTable, 5, "HEAR YOU AT AN RST OF"},
      {program.rigTable, 13, "ICOM IC765"},
      {program.rigTable, 15, "ICOM IC765"},
      {program.rigTable, 24, "YAESU FT767"},
      {program.transmitterTable, 6, "JOHNSON RANGER"},
  };
  for (const auto& spot : spots) EXPECT_EQ(spot.table.at(spot.position), spot.text) << spot.position;
  const char* prefixes[] = {"N", "W", "KA", "KB", "WA", "WB", "WD"};
  for (int position = 1; position <= 7; ++position) {
    EXPECT_EQ(program.prefixTable.at(position), prefixes[position - 1]);
  }
}

TEST_F(PhraseTables, PickPhraseNeverRepeatsThePositionDrawnLast) {
  startUp();
  useScript();
  // The first draw may not give position 1; equal texts at other positions may follow.
  script.choose(1, 79).choose(1, 79).choose(2, 79);
  program.PICKPHRASE(program.nameTable);
  EXPECT_EQ(program.workText, "BOB");
  EXPECT_EQ(script.used(), 3u);
  // Position 2 was drawn last and is refused. The next value is the largest float below 1, which
  // must give the last position, 79, and not run past it to the end marker.
  script.choose(2, 79).value(0.99999994f);
  program.PICKPHRASE(program.nameTable);
  EXPECT_EQ(program.workText, "WELDON");
  EXPECT_EQ(program.nameTable.pick, 79);
  EXPECT_EQ(program.nameTable.previousPick, 79);
  // The lowest value gives position 1, allowed again now that 79 is the remembered position.
  script.value(0.0f);
  program.PICKPHRASE(program.nameTable);
  EXPECT_EQ(program.workText, "ARCHIE");

  // Positions 16 and 19 hold the same text. Both draws are accepted at once, because the rule
  // compares positions and not phrases.
  script.choose(16, 42).choose(19, 42);
  program.PICKPHRASE(program.questionTable);
  program.PICKPHRASE(program.questionTable);
  EXPECT_EQ(program.workText, "LIKE HORSES?");
  EXPECT_EQ(program.questionTable.previousPick, 19);
  EXPECT_EQ(script.used(), script.size());
}

TEST_F(PhraseTables, PickPrefixGivesTheAskedLengthAndNeverTheLastPosition) {
  startUp();
  useScript();
  program.prefixLength = 1;
  script.choose(1, 7).choose(3, 7).choose(2, 7);  // N was the last position; KA is too long
  program.PICKPREFIX();
  EXPECT_EQ(program.workText, "W");
  script.choose(2, 7).choose(1, 7);
  program.PICKPREFIX();
  EXPECT_EQ(program.workText, "N");
  program.prefixLength = 2;
  script.choose(5, 7);
  program.PICKPREFIX();
  EXPECT_EQ(program.workText, "WA");
  // Three draws for one prefix: 5 is WA again, 2 is W and too short for length 2, and 7 is WD.
  script.choose(5, 7).choose(2, 7).choose(7, 7);
  program.PICKPREFIX();
  EXPECT_EQ(program.workText, "WD");
  EXPECT_EQ(program.prefixTable.previousPick, 7);
  EXPECT_EQ(script.used(), script.size());
}

TEST_F(PhraseTables, RealDrawsNeverRepeatAndOneLetterPrefixesAlternate) {
  for (uint32_t seed = 0; seed < 60; ++seed) {
    // Repeated for each seed because the alternation check below relies on the prefix table
    // starting from position 1.
    startUp();
    machine.randomize(seed);
    for (int number = 1; number <= generator::GeneratorProgram::kTableCount; ++number) {
      // Table 10 holds the prefixes, which are drawn by PICKPREFIX with a length to match.
      if (number == 10) continue;
      generator::PhraseTable& table = *program.tableInOrder(number);
      for (int draw = 0; draw < 50; ++draw) {
        // Saved before the call, because the draw overwrites previousPick with its own position.
        const int before = table.previousPick;
        program.PICKPHRASE(table);
        ASSERT_NE(table.pick, before) << "table " << number;
        ASSERT_GE(table.pick, 1);
        ASSERT_LE(table.pick, table.count);
        ASSERT_EQ(program.workText, table.at(table.pick));
      }
    }
    program.prefixLength = 1;
    std::string last = "N";  // the start position 1
    for (int draw = 0; draw < 20; ++draw) {
      program.PICKPREFIX();
      // Only positions 1 and 2 hold one-letter prefixes. With the last one barred a single choice
      // remains, so N and W must take turns whatever the seed.
      ASSERT_EQ(program.workText, last == "N" ? "W" : "N");
      last = program.workText;
    }
  }
}

}  // namespace
