/*
 * Converts a Setup to setup file text and back, with one table in file order driving both
 * directions. Each table entry carries functions generated from a member pointer, so writing and
 * reading cannot disagree about the order or the field. Writing walks the whole table; reading
 * starts at item 3 and expects the reader to stand just past items 1 and 2.
 */
#include "practice/setupfiles/setup_file_format.h"

#include <algorithm>
#include <cstdint>

#include "practice/setupfiles/file_names.h"

namespace practice {

namespace {
enum class Kind { Text, Integer };

// A text item is read and written as text; a setting word becomes text only here.
struct Item {
  std::string (*get)(const Setup&);
  void (*set)(Setup&, std::string);
  int (*getInteger)(const Setup&);
  void (*setInteger)(Setup&, int);
  // Tells which pair of functions is set. The other pair is null, so test this before calling
  // through an Item.
  Kind kind;
  bool endsLine;
  // Looked at on reading only; the writer treats a file name like any other text.
  bool isFileName = false;
};

std::string textOf(const std::string& field) { return field; }
template <class Mode>
std::string textOf(const SettingWord<Mode>& word) {
  return word.text();
}
void assignText(std::string& field, std::string text) { field = std::move(text); }
template <class Mode>
void assignText(SettingWord<Mode>& word, const std::string& text) {
  word = SettingWord<Mode>::fromText(text);
}

// A field of the setup, or element `index` of one of its arrays.
constexpr size_t kWholeField = SIZE_MAX;
// AnySetup deduces to const Setup for the getters and plain Setup for the setters, so one template
// serves both. The choice must be made at compile time, since an int or string member would not
// fit the array branch.
template <auto field, size_t index, class AnySetup>
auto& fieldOf(AnySetup& setup) {
  if constexpr (index == kWholeField) {
    return setup.*field;
  } else {
    return (setup.*field)[index];
  }
}
// The member and index are template arguments because an Item holds plain function pointers, which
// cannot carry them at run time.
template <auto field, size_t index = kWholeField>
std::string getText(const Setup& setup) {
  return textOf(fieldOf<field, index>(setup));
}
// An Item's setter takes the text by value, which a setting word's only reads.
template <auto field, size_t index = kWholeField>
void setText(Setup& setup, std::string text) {  // NOLINT(performance-unnecessary-value-param)
  assignText(fieldOf<field, index>(setup), std::move(text));
}
template <auto field>
int getInteger(const Setup& setup) {
  return setup.*field;
}
template <auto field>
void setInteger(Setup& setup, int value) {
  setup.*field = value;
}

template <auto field, size_t index = kWholeField>
constexpr Item text(bool endsLine = false) {
  return Item{getText<field, index>, setText<field, index>, nullptr, nullptr, Kind::Text, endsLine};
}
// Takes no index, so an integer item is always a whole field, never an array element.
template <auto field>
constexpr Item integer(bool endsLine = false) {
  return Item{nullptr, nullptr, getInteger<field>, setInteger<field>, Kind::Integer, endsLine};
}
// A file name is held to the rule of a typed one: no double quote, no control character.
template <auto field>
constexpr Item fileName(bool endsLine = false) {
  Item item = text<field>(endsLine);
  item.isFileName = true;
  return item;
}
constexpr bool kLineEnd = true;

// In file order; items 1 and 2 are written from the program's name and version.
constexpr Item kItems[kSetupItems] = {
    text<&Setup::programName>(),
    text<&Setup::programVersion>(kLineEnd),
    integer<&Setup::backgroundColor>(),
    integer<&Setup::pauseRate>(),
    fileName<&Setup::outputFileName>(kLineEnd),
    integer<&Setup::elementRate>(),
    integer<&Setup::foregroundColor>(),
    text<&Setup::practiceChars>(kLineEnd),
    text<&Setup::groupSelected, 1>(),
    text<&Setup::groupSelected, 2>(),
    text<&Setup::groupSelected, 3>(kLineEnd),
    text<&Setup::groupSelected, 4>(),
    text<&Setup::groupSelected, 5>(),
    text<&Setup::groupSelected, 6>(kLineEnd),
    text<&Setup::customSelected, 1>(),
    text<&Setup::customChars, 1>(kLineEnd),
    text<&Setup::customSelected, 2>(),
    text<&Setup::customChars, 2>(kLineEnd),
    text<&Setup::customSelected, 3>(),
    text<&Setup::customChars, 3>(kLineEnd),
    fileName<&Setup::inputFileName>(),
    text<&Setup::fileOutput>(),
    integer<&Setup::characterLimit>(),
    integer<&Setup::minuteLimit>(kLineEnd),
    text<&Setup::printerOutput>(),
    integer<&Setup::repeatMissed>(),
    text<&Setup::characterSource>(),
    text<&Setup::speakerOutput>(kLineEnd),
    integer<&Setup::toneFrequency>(),
    text<&Setup::keyboardResponse>(),
    text<&Setup::videoDisplay>(kLineEnd),
};
}  // namespace

std::string setupFileText(const Setup& setup) {
  std::string out;
  for (const Item& item : kItems) {
    if (item.kind == Kind::Text) {
      std::string value = item.get(setup);
      // Works on a copy, so the setup keeps its double quotes: A"B stays in memory and A'B goes to
      // the file. Commas need no change inside quotes.
      std::replace(value.begin(), value.end(), '"', '\'');
      out += '"' + value + '"';
    } else {
      out += std::to_string(item.getInteger(setup));
    }
    // Items 1 and 2 come out as "DITDAH1","2.3" and a line end. The last table entry ends its line
    // too, so no comma trails the file.
    out += item.endsLine ? "\r\n" : ",";
  }
  return out;
}

void readSetupItems(SetupItemReader& reader, Setup& setup) {
  for (int number = 3; number <= kSetupItems; ++number) {
    // Item numbers count from 1 and the table from 0: item 3 is kItems[2], the background color.
    const Item& item = kItems[number - 1];
    if (item.kind == Kind::Text) {
      std::string value = reader.readText(number);
      // Only control characters are tested, as the reader's rules already keep double quotes out
      // of a text.
      if (item.isFileName && holdsControlCharacter(value)) {
        throw DamagedSetupItem(
            "Item " + std::to_string(number) + " of the setup file holds a control character",
            "read setup item " + std::to_string(number));
      }
      item.set(setup, std::move(value));
    } else {
      item.setInteger(setup, reader.readInteger(number));
    }
  }
  // Runs after all 29 items are stored, so a throw here leaves `setup` fully overwritten.
  reader.expectEnd(kSetupItems);
}

}  // namespace practice
