# The Debian packages, made by CPack (`cpack -G DEB` in the build folder, or
# the `package` target): norvane_<version>_<arch>.deb with the owner's
# component, norvane-tools_<version>_<arch>.deb with the developer's. Their
# dependencies are computed from the binaries (dpkg-shlibdeps). A build with
# the synthetic demo package says so in its version (<version>~demo, which
# sorts before the real release) and in its description.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME norvane)
set(CPACK_PACKAGE_VENDOR "The Norvane developers")
set(CPACK_PACKAGE_VERSION ${NORVANE_DEB_VERSION})
set(CPACK_PACKAGE_CONTACT "${NORVANE_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES TRUE)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL norvane tools)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${NORVANE_PROJECT_URL}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${NORVANE_PACKAGE_MAINTAINER}")

if(NORVANE_PACKAGE STREQUAL "")
  set(_demo_summary " (demo build, no real firmware)")
  set(_demo_note
      "\nThis is a demo build: it carries the synthetic demo package, which is not\nfirmware, and talks only to simulated handsets.")
else()
  set(_demo_summary "")
  set(_demo_note "")
endif()

set(CPACK_DEBIAN_NORVANE_PACKAGE_NAME norvane)
set(CPACK_DEBIAN_NORVANE_PACKAGE_SECTION utils)
# The window shows Japanese text.
set(CPACK_DEBIAN_NORVANE_PACKAGE_RECOMMENDS "fonts-noto-cjk | fonts-ipafont-gothic")
set(CPACK_COMPONENT_NORVANE_DESCRIPTION
    "version-up wizard of the HV82TL PHS handset${_demo_summary}
The wizard leads the handset's owner through nine pages in Japanese: it finds
the handset's two serial ports, checks its version against the firmware
package built into the program, transfers the two firmware images to the
handset's loader and finalises the handset. It runs in a desktop window or in
a terminal. A udev rule gives the handset's ports to the user at the seat and
keeps ModemManager away from them.${_demo_note}")

set(CPACK_DEBIAN_TOOLS_PACKAGE_NAME norvane-tools)
set(CPACK_DEBIAN_TOOLS_PACKAGE_SECTION devel)
set(CPACK_COMPONENT_TOOLS_DESCRIPTION
    "developer tools of the HV82TL version-up wizard${_demo_summary}
hv82tl-sim plays an HV82TL handset on pseudo-terminals, for demonstrations and
tests of the wizard, with selectable faults. mkpackage builds the firmware
package that a build of the wizard embeds and prints its sums.${_demo_note}")

include(CPack)
