#include "screen/field_editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sim/machine.h"
#include "screen/text_screen.h"
#include "tests/support/sim_fixture.h"

namespace {

constexpr uint16_t kRow = 5;
constexpr uint16_t kColumn = 10;
constexpr uint16_t kAttr = 0x70;

// A fresh machine for each test, with the screen detections unset.
class FieldEditorTest : public SimTest {
 protected:
  void SetUp() override { ResetScreenState(); }

  void Boot(sim::Adapter adapter) {
    UseAdapter(adapter);
    ResetScreenState();
  }
};

struct EditCase {
  const char* name;
  sim::Adapter adapter;
  const char* field;
  std::vector<int16_t> keys;  // then a snapshot, then the ending key
  KeyCode ending;
  const char* expected;
  uint16_t position;  // cursor position within the field before the end
  uint16_t shape;     // cursor shape before the end
};

const int16_t kIns = key::Ins;

// clang-format off
const EditCase kEditCases[] = {
    {"overwrite types over", sim::Adapter::VgaColour, "abcd", {'X', 'Y'}, key::Enter, "XYcd", 2, 0x0607},
    {"length 1 replaces in place", sim::Adapter::VgaColour, "a", {'Z'}, key::Enter, "Z", 0, 0x0607},
    {"overwrite at last position", sim::Adapter::VgaColour, "abcd", {key::End, 'X', 'Y'}, key::Enter, "abcY", 3, 0x0607},
    {"insert pushes last off", sim::Adapter::VgaColour, "abcd", {kIns, 'X'}, key::Enter, "Xabc", 1, 0x0007},
    {"insert at last replaces it", sim::Adapter::VgaColour, "abcd", {key::End, kIns, 'X'}, key::Enter, "abcX", 3, 0x0007},
    {"insert twice is overwrite", sim::Adapter::VgaColour, "abcd", {kIns, kIns, 'X'}, key::Enter, "Xbcd", 1, 0x0607},
    {"left at 0 stays", sim::Adapter::VgaColour, "abcd", {key::Left}, key::Enter, "abcd", 0, 0x0607},
    {"left moves back", sim::Adapter::VgaColour, "abcd", {key::Right, key::Right, key::Left}, key::Enter, "abcd", 1, 0x0607},
    {"right stops at last", sim::Adapter::VgaColour, "abcd", {key::Right, key::Right, key::Right, key::Right, key::Right}, key::Enter, "abcd", 3, 0x0607},
    {"home goes to 0", sim::Adapter::VgaColour, "abcd", {key::Right, key::Right, key::Home}, key::Enter, "abcd", 0, 0x0607},
    {"end after two letters", sim::Adapter::VgaColour, "ab  ", {key::End}, key::Enter, "ab  ", 2, 0x0607},
    {"end in a full field", sim::Adapter::VgaColour, "abcd", {key::End}, key::Enter, "abcd", 3, 0x0607},
    {"end in a blank field", sim::Adapter::VgaColour, "    ", {key::Right, key::End}, key::Enter, "    ", 0, 0x0607},
    {"end after one letter", sim::Adapter::VgaColour, "a   ", {key::End}, key::Enter, "a   ", 1, 0x0607},
    {"end over an inner blank", sim::Adapter::VgaColour, "a b ", {key::End}, key::Enter, "a b ", 3, 0x0607},
    {"del at last blanks it", sim::Adapter::VgaColour, "abcd", {key::End, key::Del}, key::Enter, "abc ", 3, 0x0607},
    {"del pulls the rest left", sim::Adapter::VgaColour, "abcd", {key::Right, key::Del}, key::Enter, "acd ", 1, 0x0607},
    {"backspace at 0 changes nothing", sim::Adapter::VgaColour, "abcd", {key::Backspace}, key::Enter, "abcd", 0, 0x0607},
    {"backspace deletes before", sim::Adapter::VgaColour, "abcd", {key::Right, key::Right, key::Backspace}, key::Enter, "acd ", 1, 0x0607},
    {"codes 128-255 are characters", sim::Adapter::VgaColour, "abcd", {130, 255}, key::Enter, "\x82\xff" "cd", 2, 0x0607},
    {"other keys ignored", sim::Adapter::VgaColour, "abcd",
     {key::Tab, key::Up, key::Down, key::PgUp, key::PgDn, key::F1, key::F10, 1, 31, key::CtrlLeft, key::ShiftTab},
     key::Enter, "abcd", 0, 0x0607},
    {"esc keeps the changes", sim::Adapter::VgaColour, "abcd", {'Q'}, key::Esc, "Qbcd", 1, 0x0607},
    {"monochrome overwrite shape", sim::Adapter::Mda, "abcd", {'X'}, key::Enter, "Xbcd", 1, 0x0B0C},
    {"monochrome insert shape", sim::Adapter::VgaMono, "abcd", {kIns}, key::Enter, "abcd", 0, 0x050C},
};
// clang-format on

TEST_F(FieldEditorTest, EditField_KeyTable_GivesFieldCursorAndEndingKey) {
  for (const EditCase& c : kEditCases) {
    SCOPED_TRACE(c.name);
    // Given a field at (5, 10) and a script of keys
    Boot(c.adapter);
    std::string field = c.field;
    for (int16_t k : c.keys) machine().AddKey(k);
    machine().AddSnapshot();
    machine().AddKey(c.ending);
    // When the field is edited
    KeyCode result = EditField(reinterpret_cast<uint8_t*>(field.data()),
                               static_cast<uint16_t>(field.size()), kRow, kColumn, kAttr);
    // Then the ending key comes back and the field holds the edited text
    EXPECT_EQ(result, c.ending);
    EXPECT_EQ(field, c.expected);
    // And before the end the cursor stood on the position in the mode's shape,
    // with the edited field shown
    ASSERT_EQ(machine().Snapshots().size(), 1u);
    const sim::Screen& s = machine().Snapshots()[0];
    EXPECT_EQ(s.CursorRow(), kRow);
    EXPECT_EQ(s.CursorCol(), kColumn + c.position);
    EXPECT_EQ(s.cursorShape, c.shape);
    EXPECT_EQ(s.RowText(kRow).substr(kColumn - 1, field.size()), field);
    EXPECT_EQ(s.Attr(kRow, kColumn), kAttr);
    EXPECT_EQ(machine().ScriptRemaining(), 0u);
  }
}

TEST_F(FieldEditorTest, EditField_HiddenCursor_RestoredWhereAndAsItWas) {
  for (sim::Adapter adapter : {sim::Adapter::VgaColour, sim::Adapter::Mda}) {
    SCOPED_TRACE(sim::AdapterName(adapter));
    // Given a hidden cursor at (20, 70)
    Boot(adapter);
    Locate(20, 70);
    SetCursorShape(0x26, 0x07);
    uint8_t field[] = {'a', 'b', 'c'};
    machine().AddKeys({kIns, 'x', key::Right, key::Esc});
    // When a field elsewhere is edited in insert mode and ended with Esc
    KeyCode result = EditField(field, 3, kRow, kColumn, kAttr);
    // Then the cursor is back, still hidden, with its lines
    EXPECT_EQ(result, key::Esc);
    EXPECT_EQ(machine().CursorRow(), 20);
    EXPECT_EQ(machine().CursorCol(), 70);
    EXPECT_EQ(machine().CursorShape(), 0x2607);
  }
}

TEST_F(FieldEditorTest, EditField_IgnoredKeys_DoNotRedraw) {
  // Given a field of 4 and keys that the editor ignores
  uint8_t field[] = {'a', 'b', 'c', 'd'};
  machine().AddKeys({key::Tab, key::Left, key::Backspace, key::Up, key::Enter});
  // When the field is edited
  EditField(field, 4, kRow, kColumn, kAttr);
  // Then the field was drawn twice (shown, then once in the loop) and the
  // cursor set once: the ignored keys drew nothing
  EXPECT_EQ(machine().counters().videoCellWrites, 8u);
  EXPECT_EQ(machine().counters().BiosCalls(0x10, 0x01), 2u);  // + the restore
}

TEST_F(FieldEditorTest, EditField_EmptyField_ReturnsEnterWithoutReadingAKey) {
  // Given a script with a key waiting and a cursor at (3, 4)
  Locate(3, 4);
  machine().AddKey('x');
  uint8_t field[1] = {'q'};
  // When a field of length 0 is edited
  KeyCode result = EditField(field, 0, kRow, kColumn, kAttr);
  // Then Enter comes back at once, no key is taken and nothing is drawn
  EXPECT_EQ(result, key::Enter);
  EXPECT_EQ(machine().ScriptRemaining(), 1u);
  EXPECT_EQ(machine().counters().videoCellWrites, 0u);
  EXPECT_EQ(machine().CursorRow(), 3);
  EXPECT_EQ(machine().CursorCol(), 4);
}

}  // namespace
