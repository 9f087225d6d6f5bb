// What a label of the task dialog shows for a text: plain text, unless links
// are allowed and the text holds well-formed <a href="http(s)://...">...</a>
// anchors; then everything but those anchors is escaped.
#pragma once

#include <QString>

class QLabel;

namespace vandrel::detail {

struct LabelText {
    QString text;
    bool rich = false;
};

LabelText labelTextFor(const QString &text, bool allowLinks);

// Sets the text on the label with the matching text format; a click on a link
// opens http and https addresses in the desktop's browser.
void setLabelText(QLabel *label, const QString &text, bool allowLinks);

} // namespace vandrel::detail
