# fb_layer(NAME [DEPS target...] [PRIVATE_DEPS target...] [EXCLUDE file...])
# A layer of the program: the sources of its folder, its headers under include/<name>/ (included as
# "<name>/Header.h"), and the libraries it uses. Only the layers named in DEPS are visible to it, so an
# include of a layer it does not declare fails to compile. EXCLUDE names files of the folder (relative to
# it) that belong to another library of the same folder.
function(fb_layer name)
  cmake_parse_arguments(L "" "" "DEPS;PRIVATE_DEPS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  foreach(file ${L_EXCLUDE})
    list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${file})
  endforeach()
  add_library(fb_${name} STATIC ${sources})
  target_include_directories(fb_${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include)
  target_link_libraries(fb_${name} PUBLIC ${L_DEPS} PRIVATE ${L_PRIVATE_DEPS})
  # An existing build tree misses Q_OBJECT classes added by a reconfigure until moc's stamp goes.
  file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/fb_${name}_autogen/timestamp)
endfunction()
