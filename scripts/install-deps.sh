#!/usr/bin/env bash
# Installs what the build, the tests and the benchmarks need (Debian 12).
set -euo pipefail
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends \
    qt6-base-dev libcups2-dev cups cups-client libgtest-dev libgmock-dev \
    libbenchmark-dev liblcms2-dev cmake ninja-build g++ >/dev/null
