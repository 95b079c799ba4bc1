# Fails when the checked-in width tables are not what the generator measures now (a font or the
# layouts' families changed): run gen_font_metrics again and commit its output.
execute_process(COMMAND ${GEN} ${LAYOUTS} OUTPUT_FILE ${OUT} RESULT_VARIABLE RC)
if(NOT RC EQUAL 0)
  message(FATAL_ERROR "gen_font_metrics failed (${RC})")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUT} ${REF} RESULT_VARIABLE DIFF)
if(NOT DIFF EQUAL 0)
  message(FATAL_ERROR "${REF} is out of date: gen_font_metrics ${LAYOUTS} > ${REF}")
endif()
