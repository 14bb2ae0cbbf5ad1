# Builds one warning probe afresh (its source touched, so a probe that built before is compiled again).
file(TOUCH ${SOURCE})
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target ${TARGET})
