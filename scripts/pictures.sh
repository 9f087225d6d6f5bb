#!/usr/bin/env bash
# Takes every picture of the README again from the current program, each in
# a fresh home and settings store, under Xvfb, into docs/.
# Usage: scripts/pictures.sh
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/build.sh >/dev/null
page=tests/mainwindow/fixtures/journey.html

# One picture program with a home, settings store and runtime folder of its
# own, on a screen of its own.
take() {
  local home
  home=$(mktemp -d)
  mkdir -m 700 "$home/runtime"
  HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" XDG_RUNTIME_DIR="$home/runtime" \
    VANDREL_REGISTRY_DIR="$home/registry" \
    xvfb-run -a -s "-screen 0 1280x800x24" "$@"
  rm -rf "$home"
}

take build/tests/main_window_screenshot docs/main-window.png
take build/tests/menus_screenshot "$page" docs/menus.png
take env QT_QPA_PLATFORM=offscreen VANDREL_SCREENSHOT=docs/highlighting.png \
  build/tests/editor_scheme_lexer_test screenshot >/dev/null
take build/tests/validated_screenshot "$page" docs/validated.png
take build/tests/flash_screenshot "$page" docs/flash.png
take build/tests/results_options_screenshot "$page" docs/results-options.png
take build/tests/inserter_screenshot "$page" docs/inserter-toolbar.png
take build/tests/spell_check_screenshot tests/editing/fixtures/spelling_page.html docs/spell-check.png
take build/tests/task_dialog_screenshot "$page" docs/task-dialog.png
take build/tests/web_screenshot docs/open-from-web.png docs/web-progress.png
take build/tests/option_dialogs_screenshot docs/options.png docs/welcome.png
take build/tests/drop_window_screenshot "$page" docs/drop-window.png
take build/tests/print_preview_screenshot "$page" docs/print-preview.png
echo "docs/: the README's pictures were taken again; look at each before committing them."
