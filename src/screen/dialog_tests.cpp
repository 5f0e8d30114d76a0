#include "screen/dialog.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/sim/machine.h"
#include "tests/support/sim_fixture.h"

namespace {

using DialogTest = SimTest;

TEST_F(DialogTest, ShowMessage_LongText_CutAtColumn80) {
  // Given a text of 90 characters
  std::string text(90, 'x');
  // When it is shown as the message
  ShowMessage(text.c_str());
  // Then columns 2..80 hold its first 79 characters
  EXPECT_EQ(machine().RowText(25), " " + std::string(79, 'x'));
  EXPECT_EQ(machine().AttrAt(25, 80), 0x70);
}

}  // namespace
