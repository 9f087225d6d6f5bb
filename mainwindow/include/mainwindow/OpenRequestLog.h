// Requests to open documents that reached the point where a document would
// be opened. Until the documents layer is built, this is where such a
// request ends: it is kept in this process's list and, when the environment
// variable VANDREL_EVENT_LOG names a file, appended to that file as one line
// "open <name>" (UTF-8), so that tests of real processes can see it.
#pragma once

#include <QStringList>
#include <string_view>

namespace vandrel::mainwindow {

void recordOpenRequest(std::u16string_view name);
QStringList openRequests();

} // namespace vandrel::mainwindow
