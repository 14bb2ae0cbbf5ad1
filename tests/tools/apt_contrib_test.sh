#!/usr/bin/env bash
# add_contrib (scripts/apt-contrib.sh) on copies of sources files in a folder of its own: contrib
# joins the components of the Debian archive's entries, the same archives and suites, and nothing
# else changes; a second run changes nothing.
set -euo pipefail
. "$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0

# case NAME FILE-NAME: the input on fd 3, the expected result on fd 4
check() {
  local name=$1 file=$work/$2
  cat <&3 >"$file"
  chmod 0644 "$file"
  local said
  said=$(add_contrib "$file")
  if ! diff -u <(cat <&4) "$file"; then
    echo "FAIL: $name: the file is not as expected"; fail=1
  fi
  if [ "$(stat -c %a "$file")" != 644 ]; then echo "FAIL: $name: the mode changed"; fail=1; fi
  local before again
  before=$(cat "$file")
  again=$(add_contrib "$file")
  if [ -n "$again" ] || [ "$before" != "$(cat "$file")" ]; then
    echo "FAIL: $name: a second run changed the file again"; fail=1
  fi
  echo "ok: $name${said:+ ($said)}"
}

check "deb822 as Debian 12 installs it" debian.sources 3<<'IN' 4<<'OUT'
Types: deb
# http://snapshot.debian.org/archive/debian/20250520T000000Z
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb
URIs: http://deb.debian.org/debian-security
Suites: bookworm-security
Components: main non-free-firmware
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
IN
Types: deb
# http://snapshot.debian.org/archive/debian/20250520T000000Z
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main contrib
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb
URIs: http://deb.debian.org/debian-security
Suites: bookworm-security
Components: main non-free-firmware contrib
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
OUT

check "deb822 with a mirror, a snapshot, a vendor and contrib already there" mixed.sources 3<<'IN' 4<<'OUT'
types: deb deb-src
uris: http://ftp.jp.debian.org/debian/
suites: bookworm
components: main

Types: deb
URIs: http://snapshot.debian.org/archive/debian/20250520T000000Z
Suites: bookworm
Components: main

Types: deb
URIs: https://packages.vendor.example/apt
Suites: stable
Components: main

Types: deb
URIs: http://deb.debian.org/debian https://packages.vendor.example/apt
Suites: bookworm
Components: main

Types: deb
URIs: http://deb.debian.org/debian
Suites: bookworm-backports
Components: main contrib non-free
IN
types: deb deb-src
uris: http://ftp.jp.debian.org/debian/
suites: bookworm
components: main contrib

Types: deb
URIs: http://snapshot.debian.org/archive/debian/20250520T000000Z
Suites: bookworm
Components: main contrib

Types: deb
URIs: https://packages.vendor.example/apt
Suites: stable
Components: main

Types: deb
URIs: http://deb.debian.org/debian https://packages.vendor.example/apt
Suites: bookworm
Components: main

Types: deb
URIs: http://deb.debian.org/debian
Suites: bookworm-backports
Components: main contrib non-free
OUT

check "one-line sources.list" sources.list 3<<'IN' 4<<'OUT'
# deb cdrom:[Debian GNU/Linux 12.5.0 _Bookworm_]/ bookworm main
deb http://deb.debian.org/debian bookworm main non-free-firmware
deb-src http://deb.debian.org/debian bookworm main
deb [arch=amd64 signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://security.debian.org/debian-security bookworm-security main # security
deb http://deb.debian.org/debian bookworm-updates main contrib
deb https://download.vendor.example/linux/debian/x bookworm main

IN
# deb cdrom:[Debian GNU/Linux 12.5.0 _Bookworm_]/ bookworm main
deb http://deb.debian.org/debian bookworm main non-free-firmware contrib
deb-src http://deb.debian.org/debian bookworm main contrib
deb [arch=amd64 signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://security.debian.org/debian-security bookworm-security main contrib # security
deb http://deb.debian.org/debian bookworm-updates main contrib
deb https://download.vendor.example/linux/debian/x bookworm main

OUT

# A file that is not there is no error and makes no file.
add_contrib "$work/none.sources"
[ ! -e "$work/none.sources" ] || { echo "FAIL: a missing file was made"; fail=1; }

exit $fail
