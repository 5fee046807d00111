// One QSO text: the templates piece by piece for scripted draws, and the properties of texts
// composed with real random numbers.
#include <set>
#include <string>

#include "support/generator_fixture.h"
#include "support/qso_checks.h"

namespace {

using Composition = GeneratorFixture;

// Both texts come from one program, so the second depends on the first: its type must differ from
// the last one, and so must the format of its first call sign.
TEST_F(Composition, ShortestOverThenAGeneralCall) {
  startUp();
  useScript();
  script.choose(2, 20);                                             // type 1 is the start value
  script.call(2, 2, 3, "ABC");                                      // TO: W3ABC
  // A refused draw still uses up a script entry, so each rejected pick must be scripted before the
  // accepted one. Picks 1 and 2 of 7 are turned down here and the third gives KA.
  script.choose(3, 5).choose(1, 7).choose(2, 7).choose(3, 7);       // FROM: format 3, not N, not W again
  // Picks count from 1 while the call digit counts from 0, so 10 of 10 gives the 9; 26 of 26 gives
  // Z.
  script.choose(10, 10).choose(26, 26);                             //   KA9Z
  script.choose(3, 9);                                              // "RR "
  script.choose(1, 9).choose(3, 9);                                 // not position 1 again: MY NAME IS
  script.choose(2, 79).choose(11, 24).choose(9, 20).choose(3, 42);  // BOB, rig, power, question
  EXPECT_EQ(composeOne(),
            "W3ABC DE KA9Z RR  MY NAME IS BOB. GOT A ICOM IC751A RUNNING 100 WATTS. WHAT IS YOUR RIG? "
            "+ W3ABC DE KA9Z K");
  // Equality shows that no scripted draw was left over, which would mean a step of the template
  // had been skipped.
  EXPECT_EQ(script.used(), script.size());
  EXPECT_EQ(program.qsoType, 2);
  EXPECT_EQ(program.toCall, "W3ABC");
  EXPECT_EQ(program.fromCall, "KA9Z");
  EXPECT_EQ(row(4), testing_support::rowWith(30, "Generating PRACTICE.TMP"));
  EXPECT_TRUE(at(8, 1).starts_with("W3ABC DE KA9Z RR  MY NAME IS BOB."));

  script.choose(1, 20).call(4, 4, 0, "QR");  // format 3 was last; KB0QR
  EXPECT_EQ(composeOne(), "CQ CQ CQ DE KB0QR KB0QR KB0QR CQ CQ CQ DE KB0QR KB0QR KB0QR K");
  // A general call keeps its sender three times with a trailing space, unlike the bare call sign
  // that the type 2 text left here.
  EXPECT_EQ(program.fromCall, "KB0QR KB0QR KB0QR ");
  EXPECT_EQ(script.used(), script.size());
}

TEST_F(Composition, SharedTemplateOfTypes12To20WithExtremeNumbers) {
  startUp();
  useScript();
  script.choose(17, 20).call(5, 7, 1, "XYZ").call(2, 1, 8, "ABC");
  script.choose(9, 9).choose(9, 9).choose(58, 79);       // greeting, introduction, name
  script.choose(39, 40).choose(61, 72).choose(17, 17);   // location, town, weather
  script.choose(15, 24).choose(20, 20).choose(36, 58);   // rig, power, antenna
  script.choose(5, 6).value(0).value(0).value(0);        // report lead-in, 137
  script.choose(6, 10).choose(6, 6).value(0.99999994f);  // copy question, experience, 62 years
  script.choose(38, 42);
  EXPECT_EQ(
      composeOne(),
      "WD1XYZ DE N8ABC THKS FER RPLY. THIS IS MARY KAY. QTH SALT LAKE CITY, UT. STORMED BAD LAST NIGHT.  "
      "MY RIG IS A ICOM IC765 RUNNING 350 WTS. USING A INVERTED V WITH 30 FT APEX. HEAR YOU AT AN RST OF "
      "137. HW DO U CPY? HAD MY CALL FOR 62 YEARS. KNOW ANYONE WHO HAS BUILT A TRANSMITTER? "
      "+ WD1XYZ DE N8ABC K");
  EXPECT_EQ(script.used(), script.size());
}

TEST_F(Composition, ReportsAndYearsAtTheEndsOfTheirRanges) {
  startUp();
  useScript();
  // The largest float below 1, so a scaled draw lands on the last value of its range without
  // running past it.
  const float top = 0.99999994f;
  struct Case {
    float a, b, c;
    const char* report;
  };
  // The digits span 1-5, 3-9 and 7-9. A draw of 0.5 gives 1 + int(2.5) = 3, 3 + int(3.5) = 6 and 7
  // + int(1.5) = 8.
  for (const Case& c : {Case{0, 0, 0, "137"}, Case{top, top, top, "599"}, Case{0.5f, 0.5f, 0.5f, "368"}}) {
    script.value(c.a).value(c.b).value(c.c);
    program.MAKERST();
    EXPECT_EQ(program.workText, c.report);
  }
  // Years run from 2 to 62, which is 61 values: 0.5 gives 2 + int(30.5) = 32.
  script.value(0).value(top).value(0.5f);
  for (const char* years : {"2", "62", "32"}) {
    program.MAKEYEARS();
    EXPECT_EQ(program.workText, years);
  }
}

TEST_F(Composition, TextsFromRealRandomNumbersKeepEveryRule) {
  std::set<int> typesSeen;
  // Nine sessions, at seconds 0 to 56, each start from a different seed.
  for (int second = 0; second < 60; second += 7) {
    GeneratorSession session;
    session.platform.setStartTimeOfDay(9 * 3600 + second);
    session.program.GENDEFAULTS();
    session.program.LOADPHRASES();
    // Taken from the program after start-up, so the first text is held to the no-repeat rule too.
    int lastType = session.program.previousQsoType;
    std::string lastCall;
    for (int qso = 0; qso < 300; ++qso) {
      auto& files = session.machine.files();
      files.open("A.TMP", 1, console::Access::Replaced);
      files.open("B.TMP", 2, console::Access::Replaced);
      session.program.COMPOSEQSO();
      files.closeAll();
      const int type = session.program.qsoType;
      ASSERT_NE(type, lastType) << "QSO " << qso;
      ASSERT_GE(type, 1);
      ASSERT_LE(type, 20);
      typesSeen.insert(type);
      lastType = type;
      const std::string text = session.readFile("B.TMP");
      ASSERT_EQ(session.readFile("A.TMP"), text);
      const auto calls = testing_support::checkQsoText(text);
      // This checks both directions: type 1 opens with CQ, and no other type does.
      EXPECT_EQ(type == 1, text.starts_with("CQ ")) << text;
      // Two call signs in a row never share a format, across QSOs too.
      if (!lastCall.empty()) {
        EXPECT_NE(testing_support::callFormatOf(calls.first), testing_support::callFormatOf(lastCall));
      } else {
        EXPECT_NE(testing_support::callFormatOf(calls.first), 1) << "the first call sign after start-up";
      }
      lastCall = calls.last;
      // EXPECT failures do not stop the loop, so this ends the test at the first bad text.
      if (::testing::Test::HasFailure()) return;
    }
  }
  EXPECT_EQ(typesSeen.size(), 20u);
}

}  // namespace
