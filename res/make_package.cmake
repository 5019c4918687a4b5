# Runs at build time: makes the synthetic package with mkpackage and writes
# its sums into the generated header. Files are replaced only when their
# contents change, so that an unchanged package relinks nothing.
#   -DMKPACKAGE=<program> -DPACKAGE=<file> -DHEADER=<file> -DTEMPLATE=<file>
execute_process(
  COMMAND ${MKPACKAGE} --synthetic --output ${PACKAGE}.new
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "mkpackage failed (${status}): ${err}")
endif()
if(NOT out MATCHES "SUM_A=([0-9A-F]+)\nSUM_B=([0-9A-F]+)")
  message(FATAL_ERROR "mkpackage printed no sums: ${out}")
endif()
set(SUM_A ${CMAKE_MATCH_1})
set(SUM_B ${CMAKE_MATCH_2})
configure_file(${TEMPLATE} ${HEADER}.new @ONLY)
foreach(file ${PACKAGE} ${HEADER})
  file(COPY_FILE ${file}.new ${file} ONLY_IF_DIFFERENT)
  file(REMOVE ${file}.new)
endforeach()
