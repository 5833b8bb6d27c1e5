# Makes a manual page from its template. The synopsis of ksr(1) is what "ksr --help"
# prints, so a command added to the help is in the page at the next build.
#   cmake -DIN=page.1.in -DOUT=page.1.gz -DVERSION=1.9.3 -DDATE=2026-12-16 [-DKSR=path/to/ksr] -P make_man.cmake
set(SYNOPSIS "")
if(KSR)
  execute_process(COMMAND ${KSR} --help OUTPUT_VARIABLE help RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${KSR} --help failed")
  endif()
  # roff: a backslash is written \e, a minus \-; the first line ("usage:") and the help's
  # indent of two blanks go.
  string(REPLACE "\\" "\\e" help "${help}")
  string(REPLACE "-" "\\-" help "${help}")
  string(REPLACE "\n  " "\n" help "${help}")
  string(FIND "${help}" "\n" first)
  math(EXPR first "${first} + 1")
  string(SUBSTRING "${help}" ${first} -1 help)
  set(SYNOPSIS ".nf\n${help}.fi")
endif()
file(READ ${IN} page)
string(CONFIGURE "${page}" page @ONLY)
get_filename_component(name ${OUT} NAME_WLE)
set(plain ${OUT}.tmp/${name})
file(WRITE ${plain} "${page}")
# Compressed without a name or time inside, as Debian wants its manual pages.
execute_process(COMMAND gzip -9n -c ${plain} OUTPUT_FILE ${OUT} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "gzip of ${plain} failed")
endif()
file(REMOVE_RECURSE ${OUT}.tmp)
