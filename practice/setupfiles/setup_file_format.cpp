#include "practice/setupfiles/setup_file_format.h"

#include <algorithm>

#include "practice/setupfiles/file_names.h"

namespace practice {

namespace {
enum class Kind { Text, Integer };

struct Item {
  std::string& (*text)(Setup&);
  int& (*integer)(Setup&);
  Kind kind;
  bool endsLine;
  bool isFileName = false;
};

template <auto field>
std::string& textField(Setup& setup) {
  return setup.*field;
}
template <auto field>
int& integerField(Setup& setup) {
  return setup.*field;
}
template <size_t n>
std::string& groupSelected(Setup& setup) {
  return setup.groupSelected[n];
}
template <size_t n>
std::string& customSelected(Setup& setup) {
  return setup.customSelected[n];
}
template <size_t n>
std::string& customChars(Setup& setup) {
  return setup.customChars[n];
}

constexpr Item text(std::string& (*field)(Setup&), bool endsLine = false) {
  return Item{field, nullptr, Kind::Text, endsLine};
}
constexpr Item integer(int& (*field)(Setup&), bool endsLine = false) {
  return Item{nullptr, field, Kind::Integer, endsLine};
}
// A file name is held to the rule of a typed one: no double quote, no control character.
constexpr Item fileName(std::string& (*field)(Setup&), bool endsLine = false) {
  return Item{field, nullptr, Kind::Text, endsLine, true};
}
constexpr bool kLineEnd = true;

// In file order; items 1 and 2 are written from the program's name and version.
constexpr Item kItems[kSetupItems] = {
    text(textField<&Setup::programName>),
    text(textField<&Setup::programVersion>, kLineEnd),
    integer(integerField<&Setup::backgroundColor>),
    integer(integerField<&Setup::pauseRate>),
    fileName(textField<&Setup::outputFileName>, kLineEnd),
    integer(integerField<&Setup::elementRate>),
    integer(integerField<&Setup::foregroundColor>),
    text(textField<&Setup::practiceChars>, kLineEnd),
    text(groupSelected<1>),
    text(groupSelected<2>),
    text(groupSelected<3>, kLineEnd),
    text(groupSelected<4>),
    text(groupSelected<5>),
    text(groupSelected<6>, kLineEnd),
    text(customSelected<1>),
    text(customChars<1>, kLineEnd),
    text(customSelected<2>),
    text(customChars<2>, kLineEnd),
    text(customSelected<3>),
    text(customChars<3>, kLineEnd),
    fileName(textField<&Setup::inputFileName>),
    text(textField<&Setup::fileOutput>),
    integer(integerField<&Setup::characterLimit>),
    integer(integerField<&Setup::minuteLimit>, kLineEnd),
    text(textField<&Setup::printerOutput>),
    integer(integerField<&Setup::repeatMissed>),
    text(textField<&Setup::characterSource>),
    text(textField<&Setup::speakerOutput>, kLineEnd),
    integer(integerField<&Setup::toneFrequency>),
    text(textField<&Setup::keyboardResponse>),
    text(textField<&Setup::videoDisplay>, kLineEnd),
};
}  // namespace

std::string setupFileText(const Setup& setup) {
  Setup copy = setup;  // the accessors hand out references
  std::string out;
  for (const Item& item : kItems) {
    if (item.kind == Kind::Text) {
      std::string value = item.text(copy);
      std::replace(value.begin(), value.end(), '"', '\'');
      out += '"' + value + '"';
    } else {
      out += std::to_string(item.integer(copy));
    }
    out += item.endsLine ? "\r\n" : ",";
  }
  return out;
}

void readSetupItems(SetupItemReader& reader, Setup& setup) {
  for (int number = 3; number <= kSetupItems; ++number) {
    const Item& item = kItems[number - 1];
    if (item.kind == Kind::Text) {
      std::string value = reader.readText(number);
      if (item.isFileName && holdsControlCharacter(value)) {
        throw DamagedSetupItem(
            "Item " + std::to_string(number) + " of the setup file holds a control character",
            "read setup item " + std::to_string(number));
      }
      item.text(setup) = std::move(value);
    } else {
      item.integer(setup) = reader.readInteger(number);
    }
  }
  reader.expectEnd(kSetupItems);
}

}  // namespace practice
