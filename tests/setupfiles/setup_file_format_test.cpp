// The setup file's bytes, and the reader's tolerant and damaged forms.
#include "practice/setupfiles/setup_file_format.h"

#include <gtest/gtest.h>

#include <functional>

namespace {
// The 31 items are numbered from 1 across the lines, and the error messages use these numbers: the
// practice characters are item 8, the input file name is item 21, 700 is item 29 and the last text
// is item 31. The bytes are spelled out here so that the writer is checked against something it
// did not produce.
const std::string kDefaultFile =
    "\"DITDAH1\",\"2.3\"\r\n"
    "0,15,\"DITDAH1.TXT\"\r\n"
    "22,10,\"EISH5-\"\r\n"
    "\"YES\",\"NO\",\"NO\"\r\n"
    "\"NO\",\"NO\",\"NO\"\r\n"
    "\"NO\",\"ABCDEFGHIJKLMNOPQRSTUVWXYZ\"\r\n"
    "\"NO\",\"1234567890\"\r\n"
    "\"NO\",\"\"\r\n"
    "\"QSO-1.TXT\",\"NO\",0,0\r\n"
    "\"NO\",4,\"RANDOM\",\"YES\"\r\n"
    "700,\"NO\",\"ALL\"\r\n";

struct ReadResult {
  std::string identifier;
  std::string version;
  practice::Setup setup;
};

// Reads a whole file the way the load screen does: items 1 and 2, then the rest, over a
// starting setup that differs from the defaults in every stored field.
ReadResult readBack(const std::string& bytes) {
  size_t at = 0;
  // The reader pulls one byte at a time and takes -1 as the end. The cast to unsigned char keeps a
  // byte such as 0xFF at 255; as a signed char it would become -1 and look like the end of the
  // file.
  practice::SetupItemReader reader(
      [&]() -> int { return at < bytes.size() ? static_cast<unsigned char>(bytes[at++]) : -1; });
  ReadResult result;
  // The order matters, because the reader only moves forward: the identifier and the version have
  // to be taken before readSetupItems goes on with item 3.
  result.identifier = reader.readText(1);
  result.version = reader.readText(2);
  result.setup = practice::defaultSetup();
  practice::readSetupItems(reader, result.setup);
  return result;
}

// Changes the first occurrence only, so a search text must be long enough to hit the item that is
// meant. A text that is not found fails the test and comes back unchanged, which keeps a mistyped
// case from passing unnoticed.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// Gives the message of the refusal, or the word read when the bytes were accepted, so that one
// string comparison covers both outcomes. Exceptions of other types pass through and fail the
// test.
std::string damageOf(const std::string& bytes) {
  try {
    readBack(bytes);
  } catch (const console::DeviceError& error) {
    return error.message();
  }
  return "read";
}
}  // namespace

TEST(SetupFileFormat, DefaultsAreTheElevenLineFileOf210Bytes) {
  const std::string text = practice::setupFileText(practice::defaultSetup());
  EXPECT_EQ(text, kDefaultFile);
  EXPECT_EQ(text.size(), 210u);
  const ReadResult back = readBack(text);
  EXPECT_EQ(back.identifier, "DITDAH1");
  EXPECT_EQ(back.version, "2.3");
  EXPECT_EQ(back.setup, practice::defaultSetup());
}

TEST(SetupFileFormat, WritingReadingAndWritingAgainGivesTheSameBytes) {
  struct Case {
    const char* what;
    std::function<void(practice::Setup&)> change;
  };
  // A case changes the defaults in one respect. The commas and outer blanks check that quoted
  // texts come back whole, the odd words that text matching no choice is kept, and the integers
  // reach both ends of the range, -32768 and 32767.
  const Case cases[] = {
      {"group 2's comma",
       [](practice::Setup& s) {
         s.groupSelected[2] = practice::YesNo::Yes;
         s.practiceChars = "EISH5-TMO0,/";
       }},
      {"empty texts",
       [](practice::Setup& s) {
         s.customChars[1] = "";
         s.practiceChars = "";
         s.customChars[3] = "";
       }},
      {"keyboard", [](practice::Setup& s) { s.characterSource = practice::Source::Keyboard; }},
      {"group", [](practice::Setup& s) { s.characterSource = practice::Source::Group; }},
      {"file", [](practice::Setup& s) { s.characterSource = practice::Source::File; }},
      {"an unknown word",
       [](practice::Setup& s) {
         s.characterSource = practice::Source::Again;
         s.videoDisplay = practice::Display::Missed;
       }},
      {"words no choice holds, kept as typed",
       [](practice::Setup& s) {
         // The words of the file are upper case, so this lower-case spelling matches no choice and
         // has to survive as plain text.
         s.characterSource = practice::SourceWord::fromText("random");
         s.videoDisplay = practice::DisplayWord::fromText("SOME");
         s.speakerOutput = practice::YesNoWord::fromText("yes");
         s.keyboardResponse = practice::YesNoWord::fromText("");
         s.groupSelected[4] = practice::YesNoWord::fromText("Y E S");
       }},
      {"extreme integers",
       [](practice::Setup& s) {
         s.characterLimit = -44;
         s.minuteLimit = 32767;
         s.toneFrequency = -32768;
         s.foregroundColor = 31;
         s.backgroundColor = -1;
         s.repeatMissed = 0;
       }},
      {"blanks and commas kept", [](practice::Setup& s) { s.inputFileName = " MY TEXT, PART 2.TXT  "; }},
      {"every other field",
       [](practice::Setup& s) {
         s.elementRate = 100;
         s.pauseRate = 5;
         s.outputFileName = "OUT.TXT";
         // Groups are counted from 1 to 6 and custom sets from 1 to 3, like the switches in the
         // file, so the loops do not start at 0.
         for (size_t n = 1; n <= 6; ++n) s.groupSelected[n] = practice::YesNo::Yes;
         for (size_t n = 1; n <= 3; ++n) s.customSelected[n] = practice::YesNo::Yes;
         s.customChars[2] = "?.,";
         s.fileOutput = practice::YesNo::Yes;
         s.printerOutput = practice::YesNo::Yes;
         s.speakerOutput = practice::YesNo::No;
         s.keyboardResponse = practice::YesNo::Yes;
       }},
  };
  for (const auto& c : cases) {
    // Starting from fresh defaults keeps one case from leaking into the next.
    practice::Setup setup = practice::defaultSetup();
    c.change(setup);
    const std::string first = practice::setupFileText(setup);
    const ReadResult back = readBack(first);
    EXPECT_EQ(back.setup, setup) << c.what;
    // Comparing the bytes as well catches a difference that the comparison of setups might not
    // see.
    EXPECT_EQ(practice::setupFileText(back.setup), first) << c.what;
  }
}

TEST(SetupFileFormat, ADoubleQuoteIsWrittenAsAnApostropheAndReadsBack) {
  practice::Setup setup = practice::defaultSetup();
  // Doubled quotes show that the characters are replaced one for one and not merged or escaped.
  setup.customChars[3] = "AB\"\"C";
  setup.practiceChars = "EISH5-AB\"\"C";
  const std::string first = practice::setupFileText(setup);
  EXPECT_NE(first.find("\"NO\",\"AB''C\"\r\n"), std::string::npos);
  // The custom text grows from nothing to 5 characters and the practice characters from 6 to 11,
  // so the file has 210 + 5 + 5 = 220 bytes.
  EXPECT_EQ(first.size(), 210u + 5 + 5);
  const ReadResult back = readBack(first);
  EXPECT_EQ(back.setup.customChars[3], "AB''C");
  EXPECT_EQ(back.setup.practiceChars, "EISH5-AB''C");
  // The setup does not come back as it was, since the quotes are now apostrophes, but from here on
  // the bytes no longer change.
  EXPECT_EQ(practice::setupFileText(back.setup), first);
}

// A hand-edited word the program does not know reads as no choice at all (a switch is off, yet
// not "NO") and is written back byte for byte.
TEST(SetupFileFormat, AnUnknownWordIsNoChoiceAndKeepsItsBytes) {
  // Items 27, 28, 30 and 31 are altered: two differ in case, one has a blank inside its quotes and
  // one is empty. The quoted blank counts, so that word is not the same as NO.
  const std::string file =
      replaced(replaced(kDefaultFile, "\"NO\",4,\"RANDOM\",\"YES\"", "\"NO\",4,\"Random\",\"yes\""),
               "700,\"NO\",\"ALL\"", "700,\"NO \",\"\"");
  const practice::Setup setup = readBack(file).setup;
  EXPECT_EQ(setup.characterSource, practice::Source::Other);
  EXPECT_EQ(setup.speakerOutput, practice::YesNo::Other);
  EXPECT_EQ(setup.keyboardResponse, practice::YesNo::Other);
  EXPECT_EQ(setup.videoDisplay, practice::Display::Other);
  EXPECT_FALSE(practice::isOn(setup.speakerOutput));
  EXPECT_EQ(practice::setupFileText(setup), file);
}

TEST(SetupFileFormat, HandEditedFormsReadToTheSameSetup) {
  std::string oneLine = kDefaultFile;
  // Every search starts from the front again, which still ends because each pass removes one line
  // end.
  for (size_t at = 0; (at = oneLine.find("\r\n")) != std::string::npos;) oneLine.replace(at, 2, ",");
  // The last line end has become a comma too, and this takes it away.
  oneLine.pop_back();  // no line end at all after the last item
  std::string onePerLine = kDefaultFile;
  // The pattern is a quote, a comma and a quote, so only commas between two texts become line
  // ends; those beside numbers stay. The position need not move on, because the replaced match no
  // longer fits the pattern.
  for (size_t at = 0; (at = onePerLine.find("\",\"", at)) != std::string::npos;) {
    onePerLine.replace(at + 1, 1, "\r\n");
  }
  std::string lfOnly, crOnly;
  for (char ch : kDefaultFile) {
    if (ch != '\r') lfOnly += ch;
    if (ch != '\n') crOnly += ch;
  }
  // Numbers are read as decimal, so 010 is 10 and not octal 8. The literal with Ctrl-Z is split in
  // two because the a of the next word is a hex digit and would otherwise be taken into the
  // escape.
  const std::pair<const char*, std::string> cases[] = {
      {"all items on one line", oneLine},
      {"texts one to a line", onePerLine},
      {"LF line ends", lfOnly},
      {"CR line ends", crOnly},
      {"blanks around items",
       replaced(replaced(replaced(kDefaultFile, "0,15,", "  0 ,  15   ,"), "\"ALL\"", "   \"ALL\"   "),
                "22,10,", "22 , 10,")},
      {"unquoted words, trailing blanks dropped",
       replaced(replaced(replaced(kDefaultFile, "\"YES\",\"NO\",\"NO\"", "YES,  NO  ,NO   "), "\"RANDOM\"",
                         "RANDOM"),
                "700,\"NO\",\"ALL\"", "700,NO,ALL")},
      {"signs and leading zeros", replaced(replaced(kDefaultFile, "22,10,", "+22,010,"), "700,", "00700,")},
      {"anything after a Ctrl-Z", kDefaultFile + "\x1a"
                                                 "anything at all, \"\r\n"},
      {"Ctrl-Z right after the last item", kDefaultFile.substr(0, kDefaultFile.size() - 2) + "\x1a"},
      {"blanks and empty lines after the last item", kDefaultFile + "   \r\n\n\r  "},
  };
  for (const auto& [what, bytes] : cases) {
    SCOPED_TRACE(what);
    // Catching the refusal here reports the case by name and lets the remaining cases run.
    try {
      const ReadResult back = readBack(bytes);
      EXPECT_EQ(back.identifier, "DITDAH1");
      EXPECT_EQ(back.version, "2.3");
      EXPECT_EQ(back.setup, practice::defaultSetup());
    } catch (const console::DeviceError& error) {
      ADD_FAILURE() << error.message();
    }
  }
}

TEST(SetupFileFormat, DamagedFilesAreRefusedWithTheItemAndTheReason) {
  const std::string notWhole = " of the setup file is not a whole number";
  // Most entries break one item and name it. Item 6 is the 22 of the third line, so 22.5, 22x,
  // 1E1, a quoted 22 and a 22 with a blank inside fail there. The number of twenty digits does not
  // fit even in 64 bits, so it must be reported as out of range and not wrap round. The
  // 256-character texts are one over the limit of 255. Of the cut files, one ends after item 30
  // and one after item 14.
  const std::pair<std::string, std::string> cases[] = {
      {replaced(kDefaultFile, "22,10", "22.5,10"), "Item 6" + notWhole},
      {replaced(kDefaultFile, "22,10", "22x,10"), "Item 6" + notWhole},
      {replaced(kDefaultFile, "22,10", "1E1,10"), "Item 6" + notWhole},
      {replaced(kDefaultFile, "22,10", "\"22\",10"), "Item 6" + notWhole},
      {replaced(kDefaultFile, "22,10", "2 2,10"), "Item 6" + notWhole},
      {replaced(kDefaultFile, "0,15,", ",15,"), "Item 3" + notWhole},
      {replaced(kDefaultFile, "\"NO\",4,", "\"NO\",-,"), "Item 26" + notWhole},
      {replaced(kDefaultFile, "700,", "32768,"), "Item 29 of the setup file is outside -32768 to 32767"},
      {replaced(kDefaultFile, "700,", "-32769,"), "Item 29 of the setup file is outside -32768 to 32767"},
      {replaced(kDefaultFile, "700,", "99999999999999999999,"),
       "Item 29 of the setup file is outside -32768 to 32767"},
      {replaced(kDefaultFile, "\"ALL\"\r\n", "\"ALL\r\n"), "Item 31 of the setup file has no closing quote"},
      {replaced(kDefaultFile, "\"YES\",\"NO\",\"NO\"", "\"YES\"S,\"NO\",\"NO\""),
       "Item 9 of the setup file has text after its closing quote"},
      // A quote inside an unquoted text could never be saved back: the text is damaged.
      {replaced(kDefaultFile, "\"ABCDEFGHIJKLMNOPQRSTUVWXYZ\"", "DEFGHIJKLMNOPQRSTUVWXYZ\""),
       "Item 16 of the setup file has a double quote inside an unquoted text"},
      {replaced(kDefaultFile, "\"YES\",\"NO\",\"NO\"", "YE\"S,\"NO\",\"NO\""),
       "Item 9 of the setup file has a double quote inside an unquoted text"},
      {replaced(kDefaultFile, "\"EISH5-\"", "\"" + std::string(256, 'E') + "\""),
       "Item 8 of the setup file is longer than 255 characters"},
      {replaced(kDefaultFile, "\"QSO-1.TXT\"", std::string(256, 'Q')),
       "Item 21 of the setup file is longer than 255 characters"},
      // A file name holds no control character, NUL included, as a typed one may not.
      {replaced(kDefaultFile, "\"QSO-1.TXT\"", std::string("\"IN\0PUT.TXT\"", 12)),
       "Item 21 of the setup file holds a control character"},
      {replaced(kDefaultFile, "\"DITDAH1.TXT\"", "\"OUT\x01PUT.TXT\""),
       "Item 5 of the setup file holds a control character"},
      {replaced(kDefaultFile, "\"DITDAH1.TXT\"", "O\x7f"),
       "Item 5 of the setup file holds a control character"},
      // An empty line is an empty item: the texts move up one and item 23 meets "NO".
      {replaced(kDefaultFile, "\"NO\",\"\"\r\n", "\"NO\",\"\"\r\n\r\n"), "Item 23" + notWhole},
      {kDefaultFile.substr(0, kDefaultFile.rfind(",\"ALL\"")), "Input past end of file"},
      {kDefaultFile.substr(0, kDefaultFile.find("\"NO\",\"ABC")), "Input past end of file"},
      {"", "Input past end of file"},
      // A stray value shifts every item after it; what is left over gives it away.
      {replaced(kDefaultFile, "700,\"NO\",\"ALL\"", "700,\"NO\",\"NO\",\"ALL\""),
       "The setup file holds more than 31 items"},
      {kDefaultFile + "\"EXTRA\"\r\n", "The setup file holds more than 31 items"},
      {kDefaultFile + "  0\x1a", "The setup file holds more than 31 items"},
      {replaced(kDefaultFile, "700,",
                "\x1a"
                "700,"),
       "Input past end of file"},  // the text ends at Ctrl-Z
  };
  // The bytes are printed with a mismatch because the entries carry no name of their own.
  for (const auto& [bytes, message] : cases) EXPECT_EQ(damageOf(bytes), message) << bytes;
  // The edges of the range are values, not damage.
  EXPECT_EQ(readBack(replaced(kDefaultFile, "700,", "-32768,")).setup.toneFrequency, -32768);
  // One more, 32768, is refused in the table above, so the two checks together fix the upper edge.
  EXPECT_EQ(readBack(replaced(kDefaultFile, "700,", "32767,")).setup.toneFrequency, 32767);
  // A minus sign before zero is accepted and gives plain 0, while the lone sign in the table is
  // refused for want of a digit.
  EXPECT_EQ(readBack(replaced(kDefaultFile, "700,", "-0,")).setup.toneFrequency, 0);
}
