#!/usr/bin/env bash
# The AppStream metadata passes appstreamcli validate without the network, warnings included.
set -u
: "${SOURCE_DIR:?}"
command -v appstreamcli > /dev/null || { echo "appstreamcli is not installed"; exit 77; }
appstreamcli validate --no-net --no-color "$SOURCE_DIR"/packaging/*.metainfo.xml || {
  echo "FAIL: appstreamcli validate"
  exit 1
}
