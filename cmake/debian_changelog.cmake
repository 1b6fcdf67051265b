# debian_changelog.cmake - CHANGELOG.md rewritten in the form Debian's tools
# read (/usr/share/doc/<package>/changelog.gz of a native package): one entry
# per "## <version> - <yyyy-mm-dd>" section, its "- " items as "  * " items.
#
# cmake -DINPUT=CHANGELOG.md -DOUTPUT=<file> -DPACKAGE=<name>
#       -DMAINTAINER="<name> <address>" -P debian_changelog.cmake

# RFC 5322 date of a day, at midnight UTC (the weekday by Sakamoto's method).
function(rfc_date year month day out)
  set(offsets 0 3 2 5 0 3 5 1 4 6 2 4)
  set(names Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  set(days Sun Mon Tue Wed Thu Fri Sat)
  math(EXPR m "${month} - 1")
  list(GET offsets ${m} offset)
  list(GET names ${m} month_name)
  set(y ${year})
  if(month LESS 3)
    math(EXPR y "${year} - 1")
  endif()
  math(EXPR w "(${y} + ${y} / 4 - ${y} / 100 + ${y} / 400 + ${offset} + ${day}) % 7")
  list(GET days ${w} weekday)
  set(${out} "${weekday}, ${day} ${month_name} ${year} 00:00:00 +0000" PARENT_SCOPE)
endfunction()

file(STRINGS ${INPUT} lines)
set(text "")
set(trailer "")
foreach(line IN LISTS lines)
  if(line MATCHES "^## ([0-9][^ ]*) - ([0-9]+)-0*([0-9]+)-0*([0-9]+)$")
    set(version ${CMAKE_MATCH_1})
    rfc_date(${CMAKE_MATCH_2} ${CMAKE_MATCH_3} ${CMAKE_MATCH_4} date)
    string(APPEND text "${trailer}${PACKAGE} (${version}) unstable; urgency=medium\n\n")
    set(trailer "\n -- ${MAINTAINER}  ${date}\n\n")
  elseif(trailer STREQUAL "")
    continue()  # the title before the first entry
  elseif(line MATCHES "^- (.*)")
    string(APPEND text "  * ${CMAKE_MATCH_1}\n")
  elseif(line MATCHES "^  (.*)")
    string(APPEND text "    ${CMAKE_MATCH_1}\n")
  endif()
endforeach()
if(trailer STREQUAL "")
  message(FATAL_ERROR "${INPUT} has no \"## <version> - <date>\" section")
endif()
string(APPEND text "${trailer}")
string(REGEX REPLACE "\n\n$" "\n" text "${text}")
file(WRITE ${OUTPUT} "${text}")
