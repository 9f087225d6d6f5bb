// The Tags menu as data: every item with its caption, shortcut and texts.
#pragma once

#include <cstdint>
#include <span>

namespace vandrel::mainwindow {

struct TagsMenuRow {
    enum Kind : uint8_t {
        Insert,    // inserts its texts
        Submenu,   // starts a submenu (caption); items up to EndSubmenu go in it
        EndSubmenu,
        Separator,
        Command,   // a command of its own (name tells which)
    };
    Kind kind;
    const char *name;    // object name of the action or menu
    const char *caption;
    const char *shortcut = nullptr;
    // HTML texts; the XHTML texts when they differ (null: the same).
    const char16_t *start = nullptr;
    const char16_t *end = nullptr;
    const char16_t *xhtmlStart = nullptr;
    const char16_t *xhtmlEnd = nullptr;
    // Flags in an HTML and in an XHTML document (the "X" rule: 0 and 2).
    uint8_t flags = 0;
    uint8_t xhtmlFlags = 0;
    // More lines inserted by further calls (declarations), or null.
    const char16_t *second = nullptr;
    const char16_t *third = nullptr;
    const char *hint = nullptr; // shown on the status line
};

std::span<const TagsMenuRow> tagsMenuRows();

} // namespace vandrel::mainwindow
