# Installing fareboard as desktop software: the two programs; the samples with the settings a
# user's first start begins with; the menu entry, icons and AppStream metadata; manual pages and
# documents; laid out by the FHS under CMAKE_INSTALL_PREFIX. An installed program finds its data in
# ../share/fareboard beside its bin folder (src/base/InstallLayout.h), wherever the prefix is.
include(GNUInstallDirs)

# The reverse-DNS form of the project's web address names the menu entry and the metadata;
# example.* for as long as the project publishes no pages of its own.
set(FB_APP_ID example.fareboard.fareboard)
set(FAREBOARD_HOMEPAGE "https://fareboard.example" CACHE STRING
  "The project's web address: the home page of the metadata, which serves screenshot.png")
set(FB_ICON_NAME fareboard)
# The date of the release of PROJECT_VERSION: change the two together.
set(FB_RELEASE_DATE 2026-12-20)
set(FB_MAINTAINER "fareboard maintainers <maintainers@users.noreply.c-seed-cd023366.example>")
# packaging/screenshot.png, as published at FAREBOARD_HOMEPAGE.
set(FB_SCREENSHOT_WIDTH 1024)
set(FB_SCREENSHOT_HEIGHT 768)
set(FB_ICON_SIZES 16 22 24 32 48 64 128 256)

target_compile_definitions(fareboard PRIVATE FAREBOARD_DESKTOP_ID="${FB_APP_ID}")

# What a start from the build folder needs (scripts/setup.sh start builds only this): the program,
# its tools and the samples it reads at run time; no tests, fuzzers or benchmarks.
add_custom_target(program)
add_dependencies(program fareboard fareboard_midi fareboard_barcode fareboard_remote hy3 sampleini samples sample_sounds)

set(FB_PACKAGING_SRC ${PROJECT_SOURCE_DIR}/packaging)
set(FB_PACKAGING_OUT ${CMAKE_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${FB_PACKAGING_OUT})
find_program(FB_RSVG_CONVERT rsvg-convert REQUIRED)
find_program(FB_GZIP gzip REQUIRED)
set(FB_PACKAGING_FILES)

# The seed names the samples relative to its own folder, so that it holds under any prefix.
set(FB_SEED ${FB_PACKAGING_OUT}/sample.in4)
add_custom_command(OUTPUT ${FB_SEED}
  COMMAND sampleini --seed ${FB_SEED} ${FB_PACKAGING_OUT}/samples
  DEPENDS sampleini
  COMMENT "Sample settings of a user's first start"
  VERBATIM)
list(APPEND FB_PACKAGING_FILES ${FB_SEED})

configure_file(${FB_PACKAGING_SRC}/fareboard.desktop.in ${FB_PACKAGING_OUT}/${FB_APP_ID}.desktop @ONLY)
configure_file(${FB_PACKAGING_SRC}/fareboard.metainfo.xml.in ${FB_PACKAGING_OUT}/${FB_APP_ID}.metainfo.xml @ONLY)

# The PNG icons are drawn from the SVG one.
set(FB_ICON_SVG ${FB_PACKAGING_SRC}/icons/fareboard.svg)
foreach(size ${FB_ICON_SIZES})
  set(png ${FB_PACKAGING_OUT}/icons/${size}x${size}/${FB_ICON_NAME}.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${FB_PACKAGING_OUT}/icons/${size}x${size}
    COMMAND ${FB_RSVG_CONVERT} --width ${size} --height ${size} --output ${png} ${FB_ICON_SVG}
    DEPENDS ${FB_ICON_SVG}
    COMMENT "Icon ${size}x${size}"
    VERBATIM)
  list(APPEND FB_PACKAGING_FILES ${png})
endforeach()

# Compressed without name or time stamp, so that the same sources give the same files.
function(fb_gzip_configured in out)
  configure_file(${in} ${out} @ONLY)
  add_custom_command(OUTPUT ${out}.gz
    COMMAND ${FB_GZIP} -9nkf ${out}
    DEPENDS ${out}
    VERBATIM)
  set_property(DIRECTORY APPEND PROPERTY FB_GZIPPED ${out}.gz)
endfunction()

execute_process(COMMAND date -u -R -d ${FB_RELEASE_DATE}
  OUTPUT_VARIABLE FB_RELEASE_DATE_RFC2822 OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
fb_gzip_configured(${FB_PACKAGING_SRC}/changelog.in ${FB_PACKAGING_OUT}/changelog)
foreach(page fareboard hy3)
  fb_gzip_configured(${FB_PACKAGING_SRC}/man/${page}.1.in ${FB_PACKAGING_OUT}/man/man1/${page}.1)
  fb_gzip_configured(${FB_PACKAGING_SRC}/man/ja/${page}.1.in ${FB_PACKAGING_OUT}/man/ja/man1/${page}.1)
endforeach()
get_property(gzipped DIRECTORY PROPERTY FB_GZIPPED)
list(APPEND FB_PACKAGING_FILES ${gzipped})

add_custom_target(packaging_files ALL DEPENDS ${FB_PACKAGING_FILES})

# Relocations read-only before the program starts (full RELRO), as Debian builds its programs.
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  target_link_options(fareboard PRIVATE -Wl,-z,now)
  target_link_options(hy3 PRIVATE -Wl,-z,now)
  target_link_options(fareboard_midi PRIVATE -Wl,-z,now)
  target_link_options(fareboard_remote PRIVATE -Wl,-z,now)
  target_link_options(fareboard_barcode PRIVATE -Wl,-z,now)
endif()
install(TARGETS fareboard hy3 RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The modules loaded on first use, in the private library folder (kLibFolder of base/InstallLayout.h):
# not on the library path (nor in a folder that asks for ldconfig), and not executable.
install(TARGETS fareboard_midi fareboard_barcode fareboard_remote LIBRARY DESTINATION ${FB_PRIVATE_LIB_FOLDER}
  PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
install(DIRECTORY ${CMAKE_BINARY_DIR}/samples/ DESTINATION ${CMAKE_INSTALL_DATADIR}/fareboard/samples
  FILES_MATCHING PATTERN "*.hy3" PATTERN "*tp.csv" PATTERN "*.wav" PATTERN "*.mid" PATTERN "*.4SP")
install(FILES ${FB_SEED} DESTINATION ${CMAKE_INSTALL_DATADIR}/fareboard)
install(FILES ${FB_PACKAGING_OUT}/${FB_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${FB_PACKAGING_OUT}/${FB_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${FB_ICON_SVG} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
  RENAME ${FB_ICON_NAME}.svg)
foreach(size ${FB_ICON_SIZES})
  install(FILES ${FB_PACKAGING_OUT}/icons/${size}x${size}/${FB_ICON_NAME}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(DIRECTORY ${FB_PACKAGING_OUT}/man/ DESTINATION ${CMAKE_INSTALL_MANDIR} FILES_MATCHING PATTERN "*.1.gz")
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${FB_PACKAGING_SRC}/copyright ${FB_PACKAGING_OUT}/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/ DESTINATION ${CMAKE_INSTALL_DOCDIR}
  FILES_MATCHING PATTERN "*.md" PATTERN "fuzzing.md" EXCLUDE)
install(FILES ${FB_PACKAGING_SRC}/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
  RENAME fareboard)
