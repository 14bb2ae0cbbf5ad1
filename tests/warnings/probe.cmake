# Builds one warning probe afresh: its object goes first, so a probe that built before is compiled
# again and says its warning.
file(REMOVE ${OBJECTS})
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target ${TARGET})
