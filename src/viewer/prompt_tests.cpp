#include "viewer/prompt.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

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
  const NumberCase cases[] = {
      {"", 0},          {"   ", 0},          {"1", 1},
      {"  7", 7},       {"1 2", 12},         {"12x", 12},
      {"12x5", 12},     {"-5", -5},          {"  - 5", -5},
      {"-", 0},         {"-  ", 0},          {"x12", 0},
      {"+3", 0},        {"--3", 0},          {"0", 0},
      {"600", 600},     {"007", 7},          {"5-", 5},
      {"2147483647", 2147483647},
  };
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

}  // namespace
