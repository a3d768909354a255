# Checks the user guide maker on a small README that holds each thing it converts: headings,
# a fenced and an indented code block, links, inline code, bold text, a part for the source
# tree only, a comment, semicolons, brackets and backslashes (one at a line's end).
#   cmake -DGUIDE_SCRIPT=user_guide.cmake -DWORK=FOLDER -P user_guide_test.cmake
set(readme [==[
# Title of it

Intro with `code`; and **bold** [text].
<!-- source tree only -->
## Only in the sources

    tools/test.sh
<!-- end source tree only -->
## Second [part]

See [Second part](#second-part) and [the notes](NOTES.md).

    C:\Racing\
    printf 'a\nb'
```
fenced;line
```
<!-- a comment -->
Last line


]==])
# Appended piece by piece: a list would lose the semicolons.
set(expected "")
foreach(piece
    "Title of it\n===========\n\n"
    "Intro with code@ and bold [text].\n"
    "Second [part]\n-------------\n\n"
    "See Second part and the notes (NOTES.md).\n\n"
    "    C:\\Racing\\\n"
    "    printf 'a\\nb'\n"
    "    fenced@line\n"
    "Last line\n")
  string(APPEND expected "${piece}")
endforeach()
string(REPLACE "@" ";" expected "${expected}")

file(MAKE_DIRECTORY "${WORK}")
file(WRITE "${WORK}/README.md" "${readme}")
foreach(ending LF CRLF)
  execute_process(COMMAND ${CMAKE_COMMAND} -DREADME=${WORK}/README.md
    -DGUIDE=${WORK}/GUIDE-${ending}.TXT -DLINE_END=${ending} -P ${GUIDE_SCRIPT}
    RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "the guide maker failed with ${result} for ${ending}")
  endif()
  # Compared as hex: the bytes exactly, line ends included.
  file(READ "${WORK}/GUIDE-${ending}.TXT" guide HEX)
  set(want "${expected}")
  if(ending STREQUAL "CRLF")
    string(REPLACE "\n" "\r\n" want "${want}")
  endif()
  string(HEX "${want}" want_hex)
  if(NOT guide STREQUAL want_hex)
    file(READ "${WORK}/GUIDE-${ending}.TXT" shown)
    message(FATAL_ERROR "the ${ending} guide is\n[${shown}]\ninstead of\n[${want}]")
  endif()
endforeach()
