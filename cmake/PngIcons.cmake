# A Windows build has no Qt SVG module: the SVG icons are rendered to PNG here, by a tool built
# for the build machine against its own Qt SVG (tools/svg-to-png), and compiled in as the
# resource "png_icons". Defines TESSIVANE_PNG_ICON_SOURCES (the resource's source) and
# TESSIVANE_WINDOWS_ICON_RC (the executable's icon).
include(ExternalProject)
ExternalProject_Add(tessivane_svg_to_png
  SOURCE_DIR ${PROJECT_SOURCE_DIR}/tools/svg-to-png
  BINARY_DIR ${CMAKE_BINARY_DIR}/svg-to-png
  CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release
  BUILD_BYPRODUCTS ${CMAKE_BINARY_DIR}/svg-to-png/svg-to-png
  INSTALL_COMMAND "")

set(resources ${PROJECT_SOURCE_DIR}/resources)
file(GLOB icon_svgs CONFIGURE_DEPENDS RELATIVE ${resources} ${resources}/icons/*.svg)
list(APPEND icon_svgs tessivane.svg)
list(TRANSFORM icon_svgs PREPEND ${resources}/ OUTPUT_VARIABLE icon_svg_paths)
set(out ${CMAKE_BINARY_DIR}/png-icons)

add_custom_command(OUTPUT ${out}/png-icons.qrc ${out}/tessivane.ico
  COMMAND ${CMAKE_COMMAND} -E make_directory ${out}
  COMMAND ${CMAKE_BINARY_DIR}/svg-to-png/svg-to-png ${resources} ${out} 128 ${icon_svgs}
  DEPENDS tessivane_svg_to_png ${icon_svg_paths}
  COMMENT "Rendering the icons to PNG")
add_custom_command(OUTPUT ${out}/qrc_png_icons.cpp
  COMMAND Qt6::rcc --no-zstd --name png_icons --output ${out}/qrc_png_icons.cpp ${out}/png-icons.qrc
  DEPENDS ${out}/png-icons.qrc
  COMMENT "Compiling the PNG icons")
set_source_files_properties(${out}/qrc_png_icons.cpp PROPERTIES SKIP_AUTOGEN ON)
set(TESSIVANE_PNG_ICON_SOURCES ${out}/qrc_png_icons.cpp)

file(WRITE ${out}/tessivane.rc "IDI_ICON1 ICON \"${out}/tessivane.ico\"\n")
set_source_files_properties(${out}/tessivane.rc PROPERTIES OBJECT_DEPENDS ${out}/tessivane.ico)
set(TESSIVANE_WINDOWS_ICON_RC ${out}/tessivane.rc)
