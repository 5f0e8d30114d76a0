#include "screen/prompt.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/program_state.h"
#include "platform/sim/machine.h"
#include "screen/keyboard.h"
#include "tests/support/sim_fixture.h"

namespace {

struct NumberCase {
  const char* field;
  int32_t reading;
};

int32_t Read(const std::string& text) {
  return ReadFieldNumber(reinterpret_cast<const uint8_t*>(text.data()),
                         static_cast<uint16_t>(text.size()));
}

TEST(ReadFieldNumber, FieldTexts_ReadAsTheNumberTheyStartWith) {
  // Given the field texts of a page or margin field
  // clang-format off
  const NumberCase cases[] = {
      {"", 0},          {"   ", 0},          {"1", 1},
      {"  7", 7},       {"1 2", 12},         {"12x", 12},
      {"12x5", 12},     {"-5", -5},          {"  - 5", -5},
      {"-", 0},         {"-  ", 0},          {"x12", 0},
      {"+3", 0},        {"--3", 0},          {"0", 0},
      {"600", 600},     {"007", 7},          {"5-", 5},
      {"2147483647", 2147483647},
  };
  // clang-format on
  for (const NumberCase& c : cases) {
    // When the field is read
    int32_t reading = Read(c.field);
    // Then the reading is the expected number
    EXPECT_EQ(reading, c.reading) << "field \"" << c.field << "\"";
  }
}

TEST(ReadFieldNumber, NulInsideField_EndsTheReading) {
  // Given a field whose editor left a NUL after the digits
  const uint8_t field[] = {'4', '2', 0, '9'};
  // When it is read
  int32_t reading = ReadFieldNumber(field, sizeof field);
  // Then the NUL ends the number like any other character
  EXPECT_EQ(reading, 42);
}

TEST(ReadFieldNumber, LengthLimit_ReadsNoByteBeyondTheField) {
  // Given a 2-byte field followed by more digits in memory
  const uint8_t memory[] = {'1', '2', '3', '4'};
  // When only the field's length is read
  int32_t reading = ReadFieldNumber(memory, 2);
  // Then the digits behind the field are not part of the number
  EXPECT_EQ(reading, 12);
}

TEST(ReadFieldNumber, DigitsPast32Bits_WrapLikeTheRegister) {
  // Given a number larger than 32 bits can hold: 4294967296 + 70000
  const int32_t reading = Read("4295037296");
  // When its low 16 bits are taken, as the prompt does
  const auto low = static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(reading)));
  // Then the result is that of 32-bit arithmetic: 70000 mod 65536 = 4464
  EXPECT_EQ(static_cast<uint32_t>(reading), 70000u);
  EXPECT_EQ(low, 4464);
}

class PromptFieldTest : public SimTest {
 protected:
  void SetUp() override { ResetProgramState(); }
};

TEST_F(PromptFieldTest, TypedAnswers_GiveKeyNumberAndFirstCharacter) {
  // Given a five-character field starting as "ab   "
  struct Case {
    std::vector<int16_t> keys;
    const char* field;
    KeyCode endingKey;
    int16_t number;
    int16_t firstChar;
  };
  // clang-format off
  const Case cases[] = {
      {{key::Enter}, "ab   ", 13, 0, 'a'},
      {{'4', '2', key::Enter}, "42   ", 13, 42, '4'},
      {{'4', '2', key::Esc}, "42   ", 27, 42, '4'},      // Esc keeps the typing
      {{'7', '0', '0', '0', '0', key::Enter}, "70000", 13, 4464, '7'},  // low 16 bits
      {{'-', '4', '0', '0', '0', key::Enter}, "-4000", 13, -4000, '-'},
      {{key::Del, key::Del, key::Enter}, "     ", 13, 0, ' '},
  };
  // clang-format on
  for (const Case& c : cases) {
    uint8_t field[5] = {'a', 'b', ' ', ' ', ' '};
    for (int16_t k : c.keys) machine().AddKey(k);
    // When the field is edited at row 10, column 37
    PromptAnswer answer = PromptField(field, sizeof field, 10, 37, 0x70);
    // Then the answer reads the edited field
    EXPECT_EQ(std::string(reinterpret_cast<char*>(field), sizeof field), c.field);
    EXPECT_EQ(answer.endingKey, c.endingKey) << c.field;
    EXPECT_EQ(answer.number, c.number) << c.field;
    EXPECT_EQ(answer.firstChar, c.firstChar) << c.field;
    EXPECT_EQ(machine().ScriptRemaining(), 0u);
  }
}

TEST_F(PromptFieldTest, EmptyField_ReadsNoKeyAndNoFirstCharacter) {
  // Given a field of length 0 and a key waiting in the script
  uint8_t field[1] = {'9'};
  machine().AddKey('5');
  // When it is read
  PromptAnswer answer = PromptField(field, 0, 10, 37, 0x70);
  // Then editing ends at once with Enter, and the field has no characters
  EXPECT_EQ(answer.endingKey, 13);
  EXPECT_EQ(answer.number, 0);
  EXPECT_EQ(answer.firstChar, -1);
  EXPECT_EQ(machine().ScriptRemaining(), 1u);
}

}  // namespace
