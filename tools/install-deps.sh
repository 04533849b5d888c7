#!/bin/sh
# Installs what building and testing tovaline needs on Debian (12 or later).
set -eu
# libc++ and the googletest sources are for the libcxx preset (a toolchain like the Mac's),
# clang-format for the format check, tmux for a terminal that reflows when it is resized, mandoc
# for the manual page as macOS renders it, strace to see that the record is on the disk before
# it is renamed into place.
packages="build-essential cmake pkg-config libboost-json1.81-dev libutf8proc-dev libgtest-dev
  googletest unicode-data bash zsh fish util-linux clang libclang-rt-14-dev libc++-14-dev
  libc++abi-14-dev clang-format ruby groff-base man-db tmux mandoc strace"
if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
# shellcheck disable=SC2086
$sudo apt-get install -y -qq --no-install-recommends $packages >/dev/null
