// The drop window's rules without widgets: the default-tool choices and
// their job types, and the status text shown for each dropped file.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace vandrel::mainwindow {

struct DropTool {
    const char *caption; // the radio item: "Quick &Lowercase"
    int jobType;         // the engine's tool job
};

// In the order of the dialog's radio group.
std::span<const DropTool> dropTools();
// The radio index of a job type, -1 when no item runs it.
int dropToolIndex(int jobType);
// The job type of a radio index, -1 outside the group.
int dropToolType(int index);

// "[2<>3] a.html": the file's place in the drop and its name (the part of
// the path after the last "/").
std::u16string dropStatusText(int number, int count, std::u16string_view path);

} // namespace vandrel::mainwindow
