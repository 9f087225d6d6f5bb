/*
 * Turns the text of Tips.txt into a list of tips, one for each paragraph between blank lines, and
 * steps through such a list in a circle. A file that cannot be opened gives an empty list, and the
 * index functions answer 0 for it.
 */
#include "mainwindow/TipTable.h"

#include <QFile>
#include <QStringList>

namespace vandrel::mainwindow {

std::vector<std::u16string> parseTips(const QString &text)
{
    std::vector<std::u16string> tips;
    QStringList paragraph;
    auto finish = [&] {
        if (!paragraph.isEmpty())
            tips.push_back(paragraph.join(QLatin1Char('\n')).toStdU16String());
        paragraph.clear();
    };
    QString normalised = text;
    normalised.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    for (const QString &line : normalised.split(QLatin1Char('\n'))) {
        if (line.trimmed().isEmpty())
            finish();
        else
            paragraph << line.trimmed();
    }
    // Stores the last tip, which may have no blank line after it.
    finish();
    return tips;
}

std::vector<std::u16string> loadTips(const QString &programFolder)
{
    QFile file(programFolder + QLatin1String("/Tips.txt"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return parseTips(QString::fromUtf8(file.readAll()));
}

// An index past the end is first pulled back to the last tip, so the step wraps to 0; -1 also
// leads to 0.
int nextTipIndex(int index, int count)
{
    if (count <= 0)
        return 0;
    if (index >= count)
        index = count - 1;
    return index + 1 >= count ? 0 : index + 1;
}

// Of 10 tips, 0 leads to 9, and so does an index beyond the list.
int previousTipIndex(int index, int count)
{
    if (count <= 0)
        return 0;
    return index - 1 < 0 || index - 1 >= count ? count - 1 : index - 1;
}

QString tipCaption(int index, int count)
{
    return QStringLiteral("Tip #%1 of %2").arg(index + 1).arg(count);
}

} // namespace vandrel::mainwindow
