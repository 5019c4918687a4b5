#!/usr/bin/env bash
# The installed program, checked from outside as a user or a distribution
# would see it. One mode per CTest test:
#   install_check.sh stage BUILD STAGE           install into the scratch DESTDIR STAGE
#   install_check.sh files BUILD STAGE UDEVDIR   exactly the expected files, under two prefixes
#   install_check.sh run STAGE WORK              the installed programs run
#   install_check.sh desktop STAGE               desktop-file-validate
#   install_check.sh appstream STAGE             appstreamcli validate, without the network
#   install_check.sh man STAGE                   man --warnings, groff -ww, --help's options in the page
#   install_check.sh deb BUILD WORK UDEVDIR SYNTHETIC   the Debian packages, lintian
# UDEVDIR is where the build installs its udev rule, relative to the prefix,
# or - for a build without a USB id. STAGE holds an install under /usr/local.
set -uo pipefail

mode=$1
shift
prefix=/usr/local
app_id=org.norvane.Norvane
failed=0
fail() {
  echo "FAIL: $*" >&2
  failed=1
}

# The files of one component, relative to the prefix.
owner_files() {  # UDEVDIR
  echo bin/norvane
  echo share/applications/$app_id.desktop
  echo share/doc/norvane/changelog.gz
  echo share/doc/norvane/copyright
  for size in 16 32 48 64 128 256; do
    echo share/icons/hicolor/${size}x$size/apps/$app_id.png
  done
  echo share/man/man1/norvane.1.gz
  echo share/metainfo/$app_id.metainfo.xml
  [ "$1" = - ] || echo "$1/70-hv82tl.rules"
}
tools_files() {
  echo bin/hv82tl-sim
  echo bin/mkpackage
  echo share/doc/norvane-tools/changelog.gz
  echo share/doc/norvane-tools/copyright
  echo share/man/man1/hv82tl-sim.1.gz
  echo share/man/man1/mkpackage.1.gz
}

# What a folder holds, files and links, as /path lines.
listing() {
  (cd "$1" && find . \( -type f -o -type l \) | sed 's|^\.||' | LC_ALL=C sort)
}
compare_listing() {  # what expected-file actual-file
  if ! diff -u "$2" "$3" >&2; then
    fail "$1: the files differ from the expected ones (- expected, + installed)"
  fi
}

case $mode in
  stage)
    build=$1 stage=$2
    rm -rf "$stage"
    DESTDIR=$stage cmake --install "$build" --prefix $prefix >"$stage.log" 2>&1 ||
      { cat "$stage.log" >&2; fail "cmake --install into $stage"; }
    ;;

  files)
    build=$1 stage=$2 udev=$3
    work=$stage-check
    rm -rf "$work" && mkdir -p "$work"
    { owner_files "$udev"; tools_files; } | sed "s|^|$prefix/|" | LC_ALL=C sort >"$work/expected"
    listing "$stage" >"$work/installed"
    compare_listing "DESTDIR=$stage, prefix $prefix" "$work/expected" "$work/installed"
    # Another prefix, given at install time: everything moves under it.
    other=/opt/norvane
    DESTDIR=$work/other cmake --install "$build" --prefix $other >"$work/other.log" 2>&1 ||
      { cat "$work/other.log" >&2; fail "cmake --install --prefix $other"; }
    { owner_files "$udev"; tools_files; } | sed "s|^|$other/|" | LC_ALL=C sort >"$work/expected-other"
    listing "$work/other" >"$work/installed-other"
    compare_listing "prefix $other" "$work/expected-other" "$work/installed-other"
    ;;

  run)
    stage=$1 work=$2
    bin=$stage$prefix/bin
    rm -rf "$work" && mkdir -p "$work/prefix" "$work/sys" "$work/dev"
    version=$("$bin/norvane" --version) || fail "norvane --version ended with status $?"
    echo "$version"
    grep -q '^norvane [0-9]' <<<"$version" || fail "norvane --version names no version"
    # A machine with no USB serial device and an empty prefix: the check runs
    # to its end and finds no port.
    check=$(env -u NORVANE_USB_ID NORVANE_PREFIX="$work/prefix" NORVANE_SYSFS_ROOT="$work/sys" \
              NORVANE_DEV_ROOT="$work/dev" "$bin/norvane" --check 2>&1)
    status=$?
    echo "$check"
    [ $status -eq 1 ] || fail "norvane --check without a handset ended with status $status, not 1"
    grep -qF "$work/prefix" <<<"$check" || fail "norvane --check does not name the machine prefix"
    for tool in hv82tl-sim mkpackage; do
      "$bin/$tool" --help >/dev/null || fail "$tool --help ended with status $?"
    done
    ;;

  desktop)
    stage=$1
    file=$stage$prefix/share/applications/$app_id.desktop
    out=$(desktop-file-validate "$file" 2>&1) || fail "desktop-file-validate: status $?"
    [ -z "$out" ] || fail "desktop-file-validate: $out"
    ;;

  appstream)
    stage=$1
    appstreamcli validate --no-net --explain "$stage$prefix/share/metainfo/$app_id.metainfo.xml" ||
      fail "appstreamcli validate"
    # The tree as installed: the metainfo with its desktop entry and icons.
    appstreamcli validate-tree --no-net "$stage$prefix" || fail "appstreamcli validate-tree"
    ;;

  man)
    stage=$1
    for page in norvane hv82tl-sim mkpackage; do
      file=$stage$prefix/share/man/man1/$page.1.gz
      warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$file" 2>&1 >"$stage-$page.txt")
      [ -z "$warnings" ] || fail "man --warnings $page.1: $warnings"
      grep -q '^NAME' "$stage-$page.txt" && grep -q "^ *$page " "$stage-$page.txt" ||
        fail "man -l $page.1 does not render its name"
      warnings=$(zcat "$file" | groff -ww -man -z 2>&1)
      [ -z "$warnings" ] || fail "groff -ww $page.1: $warnings"
      # Every long option that --help lists is in the page, read from the
      # installed program now, so that a new option without its page fails.
      source=$(zcat "$file" | sed -e 's/\\-/-/g' -e 's/\\f[BIRP]//g')
      options=$("$stage$prefix/bin/$page" --help | grep -oE -- '--[a-z][a-z0-9-]*' | sort -u)
      [ -n "$options" ] || fail "$page --help lists no option"
      for option in $options; do
        grep -qE -- "(^|[^a-z0-9-])$option([^a-z0-9-]|\$)" <<<"$source" ||
          fail "$page --help lists $option, which $page.1 lacks"
      done
    done
    ;;

  deb)
    build=$1 work=$2 udev=$3 synthetic=$4
    rm -rf "$work" && mkdir -p "$work"
    cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work" >"$work/cpack.log" 2>&1 ||
      { cat "$work/cpack.log" >&2; fail "cpack -G DEB"; exit 1; }
    version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")
    arch=$(dpkg --print-architecture)
    if [ "$synthetic" = 1 ]; then
      [[ $version == *~demo ]] || fail "a build with the demo package is version $version, without ~demo"
    fi
    for package in norvane norvane-tools; do
      deb=$work/${package}_${version}_$arch.deb
      [ -f "$deb" ] || { fail "no $deb (cpack made: $(ls "$work"))"; continue; }
      depends=$(dpkg-deb -f "$deb" Depends)
      grep -q 'libc6 (>=' <<<"$depends" ||
        fail "$package: Depends is not computed from the binaries: '$depends'"
      if [ "$synthetic" = 1 ]; then
        # Read whole first: a grep -q that ends at its match would leave
        # dpkg-deb writing into a closed pipe, a failure under pipefail.
        description=$(dpkg-deb -f "$deb" Description)
        grep -q 'demo build' <<<"$description" ||
          fail "$package: the description does not say it is a demo build"
      fi
      dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sed 's|^\./|/|' | LC_ALL=C sort \
        >"$work/$package.installed"
      if [ $package = norvane ]; then owner_files "$udev"; else tools_files; fi |
        sed 's|^|/usr/|' | LC_ALL=C sort >"$work/$package.expected"
      compare_listing "$package.deb" "$work/$package.expected" "$work/$package.installed"
      lintian --fail-on error,warning "$deb" || fail "lintian $package: status $?"
    done
    ;;

  *)
    echo "install_check.sh: unknown mode $mode" >&2
    exit 2
    ;;
esac

[ $failed -eq 0 ] || exit 1
echo "PASS: $mode"
