# The wizard's resources: the page templates (C++ data serialised by
# mkassets), the side picture, the animation, the icon and the agreement text
# (made by mkassets), and the manifest. Included by res/CMakeLists.txt before
# the resource table is made; appends to NORVANE_RESOURCE_ENTRIES.

# The templates as C++ data with Shift_JIS texts, for mkassets and the tests.
add_library(norvane_res_dialogs STATIC ${CMAKE_CURRENT_LIST_DIR}/dialog_templates.cpp)
norvane_system_target(norvane_res_dialogs)
target_link_libraries(norvane_res_dialogs PUBLIC norvane_platform_ui)

# The numbers are those of resource_ids.h, which the pages load by: read from
# there, so that the table and the code cannot disagree. _res_<NAME> holds each
# one; _dialog_ids every IDD_ (a page template).
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/resource_ids.h)
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/resource_ids.h _id_lines
     REGEX "^inline constexpr std::uint16_t [A-Z0-9_]+ = [0-9]+;")
set(_dialog_ids "")
foreach(_line IN LISTS _id_lines)
  string(REGEX REPLACE "^inline constexpr std::uint16_t ([A-Z0-9_]+) = ([0-9]+);.*" "\\1;\\2" _pair "${_line}")
  list(GET _pair 0 _name)
  list(GET _pair 1 _value)
  set(_res_${_name} ${_value})
  if(_name MATCHES "^IDD_")
    list(APPEND _dialog_ids ${_value})
  endif()
endforeach()
foreach(_name IDB_SIDE_PICTURE IDR_TRANSFER_AVI IDR_AGREEMENT IDI_WIZARD IDI_WIZARD_32 IDI_WIZARD_16
              IDR_MANIFEST)
  if(NOT DEFINED _res_${_name})
    message(FATAL_ERROR "res/resource_ids.h defines no ${_name}")
  endif()
endforeach()
list(LENGTH _dialog_ids _dialog_count)
if(NOT _dialog_count EQUAL 9)
  message(FATAL_ERROR "res/resource_ids.h defines ${_dialog_count} page templates (IDD_), not 9")
endif()

set(_assets ${CMAKE_CURRENT_BINARY_DIR}/assets)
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
  "2=${_res_IDB_SIDE_PICTURE}=${_assets}/side_picture.bmp"
  "AVI=${_res_IDR_TRANSFER_AVI}=${_assets}/transfer.avi"
  "TEXT=${_res_IDR_AGREEMENT}=${_assets}/agreement.txt"
  "14=${_res_IDI_WIZARD}=${_assets}/icon_group.bin"
  "3=${_res_IDI_WIZARD_32}=${_assets}/icon_32.bin"
  "3=${_res_IDI_WIZARD_16}=${_assets}/icon_16.bin"
  "24=${_res_IDR_MANIFEST}=${CMAKE_CURRENT_LIST_DIR}/norvane.manifest")
foreach(id IN LISTS _dialog_ids)
  list(APPEND NORVANE_RESOURCE_ENTRIES "5=${id}=${_assets}/dialog_${id}.bin")
endforeach()
