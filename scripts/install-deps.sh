#!/usr/bin/env bash
# Installs what the build, the tests and the benchmarks need (Debian 12):
# the packages listed in scripts/packages.txt.
set -euo pipefail
cd "$(dirname "$0")/.."
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
# shellcheck disable=SC2046
$SUDO apt-get install -y -qq --no-install-recommends $(cat scripts/packages.txt) >/dev/null
