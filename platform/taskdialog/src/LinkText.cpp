/*
 * Turns a text into what a QLabel shows: either the untouched string as plain text, or HTML in
 * which only the matched http and https anchors stay live. labelTextFor decides and builds the
 * string; setLabelText then gives the label the format, interaction flags and click handler that
 * fit the result. A text without a usable anchor stays plain, so its markup characters appear
 * literally.
 */
#include "LinkText.h"

#include <QDesktopServices>
#include <QLabel>
#include <QRegularExpression>
#include <QUrl>

namespace vandrel::detail {

namespace {

QString escapeSegment(const QString &segment)
{
    QString html = segment.toHtmlEscaped();
    html.replace(QLatin1Char('\n'), QLatin1String("<br>"));
    return html;
}

const QRegularExpression &anchorPattern()
{
    static const QRegularExpression pattern(
        QStringLiteral(R"re(<a\s+href="(https?://[^"<>\s]+)"\s*>([^<>]*)</a>)re"),
        QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

} // namespace

LabelText labelTextFor(const QString &text, bool allowLinks)
{
    if (!allowLinks)
        return {text, false};
    QString html;
    qsizetype done = 0;
    bool any = false;
    auto it = anchorPattern().globalMatch(text);
    while (it.hasNext()) {
        const auto match = it.next();
        const QUrl url(match.captured(1), QUrl::StrictMode);
        if (!url.isValid())
            continue;
        any = true;
        // Escapes the gap since the last accepted anchor. An anchor skipped above leaves done
        // where it was, so its source falls into the next gap and shows as literal text.
        html += escapeSegment(text.mid(done, match.capturedStart() - done));
        html += QStringLiteral("<a href=\"") + match.captured(1).toHtmlEscaped() + QStringLiteral("\">") +
                escapeSegment(match.captured(2)) + QStringLiteral("</a>");
        done = match.capturedEnd();
    }
    if (!any)
        return {text, false};
    html += escapeSegment(text.mid(done));
    // Rich text would collapse runs of spaces; pre-wrap keeps them as the plain form shows them.
    return {QStringLiteral("<span style=\"white-space:pre-wrap\">") + html + QStringLiteral("</span>"), true};
}

void setLabelText(QLabel *label, const QString &text, bool allowLinks)
{
    const LabelText shown = labelTextFor(text, allowLinks);
    label->setTextFormat(shown.rich ? Qt::RichText : Qt::PlainText);
    label->setText(shown.text);
    if (shown.rich) {
        label->setOpenExternalLinks(false);
        label->setTextInteractionFlags(Qt::TextBrowserInteraction);
        QObject::connect(label, &QLabel::linkActivated, label, [](const QString &link) {
            // The link is parsed again on the click, so the scheme is checked where the address is
            // opened.
            const QUrl url(link, QUrl::StrictMode);
            const QString scheme = url.scheme().toLower();
            if (url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")))
                QDesktopServices::openUrl(url);
        });
    } else {
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    }
}

} // namespace vandrel::detail
