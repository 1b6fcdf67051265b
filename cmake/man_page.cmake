# man_page.cmake - One installed manual page: PAGE with its .TH footer
# naming fdkeys VERSION, written to OUT, gzipped when GZIP names gzip. The
# pages in docs/ say only "fdkeys" there, so no page names an old version.
#
# cmake -DPAGE=<page> -DOUT=<file> -DVERSION=<x.y.z> [-DGZIP=<gzip>] -P man_page.cmake

file(READ ${PAGE} text)
string(REGEX REPLACE "(^|\n)(\\.TH [^\n]*)\"fdkeys( [^\"\n]*)?\""
       "\\1\\2\"fdkeys ${VERSION}\"" text "${text}")
if(NOT GZIP)
  file(WRITE ${OUT} "${text}")
  return()
endif()
set(plain ${OUT}.tmp)
file(WRITE ${plain} "${text}")
# -n: no name or time stamp inside, so the same page gives the same bytes.
execute_process(COMMAND ${GZIP} -9nc ${plain} OUTPUT_FILE ${OUT}
                RESULT_VARIABLE rc)
file(REMOVE ${plain})
if(NOT rc EQUAL 0)
  file(REMOVE ${OUT})
  message(FATAL_ERROR "gzip ${PAGE} failed: ${rc}")
endif()
