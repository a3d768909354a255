# Included by the install rules of the component "aliases" (run by `cmake --install` and by
# cpack for the Debian package): install_links(FOLDER LINK...) installs the links that give each
# program and its manual page its name in the other case (tunepick, ADJUSTER, EVENER) into
# FOLDER, where FOLDER tells upper and lower case apart: a file made there is not found by its
# name in capitals. Where it does not, the one name already answers to both, and a link would
# take the program's place.
function(install_links folder)
  set(place "$ENV{DESTDIR}${folder}")
  file(MAKE_DIRECTORY "${place}")
  file(TOUCH "${place}/.rosterprep-case-probe")
  if(EXISTS "${place}/.ROSTERPREP-CASE-PROBE")
    message(STATUS "No links of the other-case names in ${folder}: that folder does not tell "
      "upper and lower case apart, so each name works in either case there")
  else()
    file(INSTALL DESTINATION "${folder}" TYPE FILE FILES ${ARGN})
  endif()
  file(REMOVE "${place}/.rosterprep-case-probe")
endfunction()
