#!/usr/bin/env bash
# axe-core over the report folder's index and a program page, at the desktop's width and a
# phone's (390 x 844): no violation. Skips without chromium, python3 or axe-core.
AXE_ONLY=1 exec bash "$(dirname "$0")/html_folder_browser_e2e.sh"
