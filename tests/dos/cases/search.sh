# The search in the real viewer on DOS: F3 finds a text on the second page
# (the view moves so that the hit stands on its row, highlighted), Space
# finds nothing more and shows the message, Return puts the view back, and
# F1 with page 1 goes back to the start.
# The search polls the keyboard once a line: IDLE lets those polls go by.
source "$(dirname "$0")/../harness.sh"

dos_begin search
dos_pack DOC.EXE "$DOS_DATA/small.txt" --title "Search Test" --lines-per-page 20

dos_step FIND 'DOC.EXE >NUL' \
  'KEY 1' 'KEY F3' 'TEXT last' 'KEY ENTER' 'IDLE 100' 'SNAP' \
  'KEY SPACE' 'IDLE 100' 'SNAP' 'KEY ENTER' 'SNAP' \
  'KEY F1' 'TEXT 1' 'KEY ENTER' 'SNAP' 'KEY ESC ESC'
dos_run vgaonly

expect_rc FIND 0
expect_screen FIND/SNAP01.BIN search_found.txt
expect_screen FIND/SNAP02.BIN search_none_left.txt
expect_screen FIND/SNAP03.BIN search_view_back.txt
expect_screen FIND/SNAP04.BIN search_page_jump.txt

dos_end
