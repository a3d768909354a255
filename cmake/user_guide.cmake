# Makes a plain-text document from Markdown with pandoc: 79 columns, the filter
# user_guide.lua (no parts for the source tree only, underlined headings, tables that fit),
# trailing blanks dropped, LF or CR LF line ends. Run as a script:
#   cmake -DPANDOC=pandoc -DINPUT=README.md -DOUTPUT=USERGUIDE.TXT -DLINE_END=CRLF|LF
#     -P user_guide.cmake
execute_process(
  COMMAND ${PANDOC} --from=gfm --to=plain --columns=79 --eol=lf
    --lua-filter=${CMAKE_CURRENT_LIST_DIR}/user_guide.lua ${INPUT}
  OUTPUT_VARIABLE text RESULT_VARIABLE result ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "pandoc could not make ${OUTPUT} from ${INPUT}: ${errors}")
endif()
# Cells of a table are padded to their column's width.
string(REGEX REPLACE " +\n" "\n" text "${text}")
if(LINE_END STREQUAL "CRLF")
  string(REPLACE "\n" "\r\n" text "${text}")
endif()
file(WRITE "${OUTPUT}" "${text}")
