/*
 * Keeps a parser supplied with a text, scheme loaders and a pair of scheme names, and passes text
 * edits on to it. Changing a name, swapping the parser or taking over loaded schemes ends in a
 * refresh, bracketed by the views' before and after hooks. The text pointer and both names are
 * kept here as well as in the parser, so a replacement parser can be brought to the same state.
 */
#include "schemes/ParserDocument.h"

#include "schemes/ParserErrors.h"

namespace vandrel::schemes {

namespace {

// Calls the views' after hook however the change ends.
class ViewsNotified {
public:
    ViewsNotified(const std::function<void()> &before, const std::function<void()> &after) : after_(after)
    {
        if (before)
            before();
    }
    ~ViewsNotified()
    {
        if (after_)
            after_();
    }
    ViewsNotified(const ViewsNotified &) = delete;
    ViewsNotified &operator=(const ViewsNotified &) = delete;

private:
    // A reference, not a copy: the function passed in must outlive this object.
    const std::function<void()> &after_;
};

} // namespace

ParserDocument::ParserDocument() : parser_(std::make_unique<TLMDEditParser>())
{
    attachParser();
}

void ParserDocument::attachParser()
{
    parser_->SetDocument(text_);
    parser_->SetSchemeLoaders(collections_.syntaxLoader(), collections_.colorLoader());
}

std::unique_ptr<TLMDEditParser> ParserDocument::setParser(std::unique_ptr<TLMDEditParser> parser)
{
    // Null asks for a fresh parser, so parser_ is never left empty.
    if (!parser)
        parser = std::make_unique<TLMDEditParser>();
    std::unique_ptr<TLMDEditParser> old = std::move(parser_);
    // The parser handed back keeps neither this document's loaders nor its text.
    old->SetSchemeLoaders({}, {});
    old->SetDocument(nullptr);
    parser_ = std::move(parser);
    attachParser();
    applySchemes();
    return old;
}

std::unique_ptr<TLMDEditParser> ParserDocument::loadElsewhere(const SchemeCollections &collections,
                                                               const QString &syntaxName, const QString &colorName)
{
    auto parser = std::make_unique<TLMDEditParser>();
    parser->SetSchemeLoaders(collections.syntaxLoader(), collections.colorLoader());
    try {
        parser->LoadSchemeDoc(syntaxName, colorName);
    } catch (...) {
        // Any failure to load is reported as null, not as an exception.
        parser = nullptr;
    }
    if (parser)
        parser->SetSchemeLoaders({}, {});
    return parser;
}

void ParserDocument::takeLoaded(TLMDEditParser &loaded, const QString &syntaxName, const QString &colorName)
{
    ViewsNotified notified(viewsBeforeChange, viewsAfterChange);
    // The names are stored without a lookup or a load, since the schemes come ready made from the
    // other parser.
    parser_->impl().TakeSchemes(loaded.impl());
    syntaxName_ = syntaxName;
    colorName_ = colorName;
    parser_->Refresh();
}

void ParserDocument::setTextSource(ParserTextSource *text)
{
    text_ = text;
    parser_->SetDocument(text);
}

void ParserDocument::setName(QString &current, const SchemeCollection &collection, const QString &name,
                             const char *notFound)
{
    if (name == current)
        return;
    // An empty name skips the lookup and makes applySchemes unload. An unknown one throws before
    // current changes, so the old schemes stay in use.
    if (!name.isEmpty() && !collection.find(name))
        throw ELMDEditDocumentError(QString::fromLatin1(notFound) + name);
    current = name;
    applySchemes();
}

void ParserDocument::setSyntaxSchemeName(const QString &name)
{
    setName(syntaxName_, collections_.syntaxSchemes, name, "Can't find syntax scheme by name: ");
}

void ParserDocument::setColorSchemeName(const QString &name)
{
    setName(colorName_, collections_.colorSchemes, name, "Can't find color scheme by name: ");
}

void ParserDocument::applySchemes()
{
    ViewsNotified notified(viewsBeforeChange, viewsAfterChange);
    if (syntaxName_.isEmpty() || colorName_.isEmpty()) {
        parser_->UnloadSchemes();
        parser_->Refresh();
        return;
    }
    try {
        parser_->LoadSchemeDoc(syntaxName_, colorName_);
    } catch (const ELMDSyntaxSchemeLoadError &) {
        parser_->UnloadSchemes();
        // Clearing the failed name lets the same name be tried again: setName would otherwise find
        // it equal to the current one and return without loading.
        syntaxName_.clear();
        throw;
    } catch (const ELMDColorSchemeLoadError &) {
        parser_->UnloadSchemes();
        colorName_.clear();
        throw;
    }
    parser_->Refresh();
}

void ParserDocument::setMaxLineLengthToParse(int value)
{
    // The same length again changes nothing: the views are not told, so the
    // text is not coloured again from its top.
    if (value == parser_->MaxLineLengthToParse())
        return;
    ViewsNotified notified(viewsBeforeChange, viewsAfterChange);
    parser_->SetMaxLineLengthToParse(value);
}

void ParserDocument::textChanged(int firstLine, int linesAdded)
{
    if (linesAdded == 0)
        parser_->LineChanged(firstLine);
    else
        parser_->LinesChangedFrom(firstLine);
}

void ParserDocument::textLoaded()
{
    parser_->LinesChangedFrom(0);
}

} // namespace vandrel::schemes
