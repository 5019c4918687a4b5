# norvane_write_udev_rule(<output> <usb id> <data interface> <modem interface>)
# writes the handset's udev rule from 70-hv82tl.rules.in beside this file, for
# the id VVVV:PPPP and the two interfaces (two hexadecimal digits each). udev
# compares the kernel's attributes as text, and sysfs and the usb_id builtin
# write hexadecimal in lower case, so the rule does too, whichever case the
# settings use.
set(_norvane_udev_template ${CMAKE_CURRENT_LIST_DIR}/70-hv82tl.rules.in)

function(norvane_write_udev_rule output usb_id data_interface modem_interface)
  string(TOLOWER "${usb_id}" usb_id)
  string(REPLACE ":" ";" _ids "${usb_id}")
  list(GET _ids 0 VENDOR)
  list(GET _ids 1 PRODUCT)
  string(TOLOWER "${data_interface}" DATA_INTERFACE)
  string(TOLOWER "${modem_interface}" MODEM_INTERFACE)
  configure_file(${_norvane_udev_template} ${output} @ONLY)
endfunction()
