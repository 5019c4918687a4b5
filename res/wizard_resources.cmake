# The wizard's resources: the page templates (C++ data serialised by
# mkassets), the side picture, the animation, the icon and the agreement text
# (made by mkassets), and the manifest. Included by res/CMakeLists.txt before
# the resource table is made; appends to NORVANE_RESOURCE_ENTRIES.

# The templates as C++ data with Shift_JIS texts, for mkassets and the tests.
add_library(norvane_res_dialogs STATIC ${CMAKE_CURRENT_LIST_DIR}/dialog_templates.cpp)
norvane_system_target(norvane_res_dialogs)
target_link_libraries(norvane_res_dialogs PUBLIC norvane_platform)

set(_assets ${CMAKE_CURRENT_BINARY_DIR}/assets)
set(_dialog_ids 106 107 108 109 132 133 134 135 136)
set(_asset_files side_picture.bmp transfer.avi icon_group.bin icon_32.bin icon_16.bin agreement.txt)
foreach(id IN LISTS _dialog_ids)
  list(APPEND _asset_files dialog_${id}.bin)
endforeach()
list(TRANSFORM _asset_files PREPEND ${_assets}/ OUTPUT_VARIABLE _asset_paths)
add_custom_command(OUTPUT ${_asset_paths}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${_assets}
  COMMAND mkassets ${_assets} ${CMAKE_CURRENT_LIST_DIR}/agreement.txt
  DEPENDS mkassets ${CMAKE_CURRENT_LIST_DIR}/agreement.txt
  COMMENT "Making the wizard's pictures, animation, icon, agreement text and page templates"
  VERBATIM)
add_custom_target(norvane_wizard_assets DEPENDS ${_asset_paths})

list(APPEND NORVANE_RESOURCE_ENTRIES
  "2=146=${_assets}/side_picture.bmp"
  "AVI=147=${_assets}/transfer.avi"
  "TEXT=150=${_assets}/agreement.txt"
  "14=157=${_assets}/icon_group.bin"
  "3=1=${_assets}/icon_32.bin"
  "3=2=${_assets}/icon_16.bin"
  "24=1=${CMAKE_CURRENT_LIST_DIR}/norvane.manifest")
foreach(id IN LISTS _dialog_ids)
  list(APPEND NORVANE_RESOURCE_ENTRIES "5=${id}=${_assets}/dialog_${id}.bin")
endforeach()
