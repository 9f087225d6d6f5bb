/*
 * Keeps scheme texts by name and hands them to the parser through loader functions, filling the
 * collections from parser list entries. An entry's file is read into a temporary item, which joins
 * the syntax or the colour collection once the read has succeeded; a failed read reaches the user
 * through a message handler and the caller through a negative code. The loaders search a
 * collection at the time they are called, so schemes added later are found as well.
 */
#include "schemes/SchemeCollection.h"

#include "schemes/ParserErrors.h"

#include <QFile>

namespace vandrel::schemes {

void SchemeCollection::Item::LoadFromFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw SchemeFileError{path, file.errorString()};
    // Scheme is replaced after the whole file has been read without an error, so a failed load
    // leaves the old text in place.
    QByteArray text = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw SchemeFileError{path, file.errorString()};
    Scheme = std::move(text);
}

SchemeCollection::Item *SchemeCollection::Add()
{
    items_.emplace_back();
    return &items_.back();
}

const SchemeCollection::Item *SchemeCollection::find(const QString &name) const
{
    for (const Item &item : items_) {
        if (item.Name.compare(name, Qt::CaseInsensitive) == 0)
            return &item;
    }
    return nullptr;
}

namespace {

SchemeLoader loaderFor(const SchemeCollection &collection, const QString &notFound)
{
    // The lambda holds the collection by reference, so the collection must outlive the loaders
    // made from it.
    return [&collection, notFound](const QString &name) -> QByteArray {
        if (const SchemeCollection::Item *item = collection.find(name))
            return item->Scheme;
        throw ELMDEditDocumentError(notFound + name);
    };
}

} // namespace

SchemeLoader SchemeCollections::syntaxLoader() const
{
    return loaderFor(syntaxSchemes, QStringLiteral("Can't find syntax scheme by name: "));
}

SchemeLoader SchemeCollections::colorLoader() const
{
    return loaderFor(colorSchemes, QStringLiteral("Can't find color scheme by name: "));
}

SchemeLoadMessage schemeLoadMessage(const parserclass &entry)
{
    SchemeLoadMessage m;
    m.caption = QStringLiteral("Vandrel: Could Not Load Scheme");
    m.instruction = QStringLiteral("Can't load scheme.");
    m.text = QStringLiteral("Could not load the editor parser ") +
             (entry.isColorScheme() ? QStringLiteral("color") : QStringLiteral("syntax")) + QStringLiteral(" scheme");
    if (!entry.description.isEmpty())
        m.text += QStringLiteral(" for ") + entry.description;
    m.text += u'.';
    m.footer = QStringLiteral("File: ") + entry.schemeFilePath;
    return m;
}

// Returns 0 when a scheme was added, 1 when the entry names no file, -1 for a null argument and -3
// when the file could not be read.
int loadSchemeIntoDocument(SchemeCollections *document, const parserclass *entry, const SchemeMessageHandler &message)
{
    if (!document || !entry)
        return -1;
    if (entry->schemeFilePath.isEmpty())
        return 1;
    SchemeCollection &collection = entry->isColorScheme() ? document->colorSchemes : document->syntaxSchemes;
    // The text is read before the item is added, so a failed file leaves no
    // nameless or empty scheme behind.
    SchemeCollection::Item loaded;
    try {
        loaded.Name = entry->name;
        loaded.LoadFromFile(entry->schemeFilePath);
    } catch (const SchemeFileError &) {
        if (message)
            message(schemeLoadMessage(*entry));
        return -3;
    }
    SchemeCollection::Item *item = collection.Add();
    *item = std::move(loaded);
    return 0;
}

int loadSchemesIntoDocument(const ParserList *list, SchemeCollections *document, const SchemeMessageHandler &message)
{
    if (!list)
        return -1;
    for (const auto &entry : *list) {
        // A result of 1 goes on to the next entry; the first negative one ends the loop, and the
        // schemes added before it stay.
        if (loadSchemeIntoDocument(document, entry.get(), message) < 0)
            return -2;
    }
    return 0;
}

} // namespace vandrel::schemes
