/*
 * Checks the text that PrinterSpool adds to its spool file: it appends to what is there, folds at
 * 80 columns and ends lines with CR LF. Each test reads the file back with a stream of its own.
 */
#include "console/printer_spool.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "console/scripted_platform.h"

TEST(PrinterSpool, AppendsCrLfLinesFoldedAt80Columns) {
  console::ScriptedPlatform platform;
  const auto path = platform.workingDirectory() / "LPT1.PRN";
  std::ofstream(path, std::ios::binary) << "earlier\r\n";
  {
    // The inner scope destroys the printer before the file is read.
    console::PrinterSpool printer(platform.workingDirectory());
    printer.print("       ");
    printer.print("ABCDE", console::Ending::NewLine);
    // Of the 85 characters, 80 fill the first line and 5 go to the next; the empty print then ends
    // that line.
    printer.print(std::string(85, 'x'));
    printer.print("", console::Ending::NewLine);
  }
  std::ifstream in(path, std::ios::binary);
  const std::string spool(std::istreambuf_iterator<char>(in), {});
  EXPECT_EQ(spool, "earlier\r\n       ABCDE\r\n" + std::string(80, 'x') + "\r\nxxxxx\r\n");
}

// Each print reaches the file before the next, so a kill loses nothing; a spool the user
// made in lower case is the one printed to.
TEST(PrinterSpool, WritesThroughToTheSpoolWhateverItsCase) {
  console::ScriptedPlatform platform;
  const auto path = platform.workingDirectory() / "lpt1.prn";
  std::ofstream(path, std::ios::binary) << "earlier ";
  auto contents = [&] {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  console::PrinterSpool printer(platform.workingDirectory());
  // The printer stays alive and the line unfinished, so the byte can be seen only if print itself
  // passes it on to the file.
  printer.print("C");
  EXPECT_EQ(contents(), "earlier C");
  printer.print("Q", console::Ending::NewLine);
  EXPECT_EQ(contents(), "earlier CQ\r\n");
  EXPECT_FALSE(std::filesystem::exists(platform.workingDirectory() / "LPT1.PRN"));
}
