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
    console::PrinterSpool printer(platform.workingDirectory());
    printer.print("       ");
    printer.print("ABCDE", console::Ending::NewLine);
    printer.print(std::string(85, 'x'));
    printer.print("", console::Ending::NewLine);
  }
  std::ifstream in(path, std::ios::binary);
  const std::string spool(std::istreambuf_iterator<char>(in), {});
  EXPECT_EQ(spool, "earlier\r\n       ABCDE\r\n" + std::string(80, 'x') + "\r\nxxxxx\r\n");
}
