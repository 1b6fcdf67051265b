#!/usr/bin/env bash
# Writes the release packages into build/packages/: fdkeys_<version>_<arch>.deb
# and fdkeys-<version>-Linux.tar.gz. Builds the web page first when
# emscripten is there, so that the packages hold it (under share/fdkeys/web/);
# without emscripten they are built without it. Checks the .deb with lintian
# when it is installed: an error fails the script.
set -euo pipefail
cd "$(dirname "$0")/.."

site=build/web/site  # where the package preset looks for it (FDKEYS_WEB_DIR)
web=no
if [ -x web/build.sh ] && command -v emcc >/dev/null 2>&1; then
  web/build.sh "$site"
  web=yes
else
  if [ -x web/build.sh ]; then
    echo "emcc not found: the packages are built without the web page" >&2
  fi
  rm -rf "$site"  # an old page would be packaged as if it were this one
fi

rm -f build/packages/fdkeys[_-]*
cmake --workflow --preset package
deb=$(ls build/packages/fdkeys_*.deb)
if [ "$web" = yes ] && ! dpkg-deb -c "$deb" | grep '/usr/share/fdkeys/web/index.html$' >/dev/null; then
  echo "$deb lacks the web page" >&2
  exit 1
fi
if command -v lintian >/dev/null 2>&1; then
  lintian --fail-on error "$deb"
fi
ls -l build/packages/*.deb build/packages/*.tar.gz
