// The scheme side of an editor document: its own parser with the scheme
// collections copied from the master document, the text source the parser
// reads, and the word separators of its file type. It lives as long as the
// editor document (a child object of it), so a view that still shows a
// closed document keeps a working parser.
//
// Views colour through parser().parser() (with a text source of their own
// for the byte positions); the document already passes every text change to
// the parser, so a view's lexer need not watch the text as well.
#pragma once

#include "schemes/ParserDocument.h"
#include "schemes/SchemeCollection.h"
#include "schemes/parserclass.h"

#include <QObject>
#include <QString>

#include <memory>

class EditDocument;

class DocumentSchemes : public QObject {
    Q_OBJECT
public:
    // The schemes of doc, made on first use.
    static DocumentSchemes &of(EditDocument &doc);
    // Null when doc has none yet.
    static DocumentSchemes *find(const EditDocument *doc);

    ~DocumentSchemes() override;

    vandrel::schemes::ParserDocument &parser() { return parser_; }
    // Word separators of the document's file type.
    QString delimiters = vandrel::schemes::parserclass::defaultDelimiters();

    // The program's file-type table and the master document's scheme
    // collections, set once at start-up by the main window. New editor
    // documents copy the collections; without them a document has no
    // schemes and no highlighting.
    static void setFileTypeTable(const vandrel::schemes::ParserList *table,
                                 const vandrel::schemes::SchemeCollections *master);
    static const vandrel::schemes::ParserList *fileTypeTable();
    // Builds the program's table (the built-in entries with the stored
    // overlay) and registers each entry's scheme file with the master
    // collections (a scheme file that cannot be read is reported in a box).
    // Then both are set as above, and saving the settings writes this
    // table back. Called once by the main window's constructor.
    static void initFileTypeTable(const QString &programFolder);
    // Builds the same table ahead of the window, while the program waits
    // for something else at start; initFileTypeTable takes it for the same
    // folder. A table with a scheme file that cannot be read is dropped, so
    // that initFileTypeTable builds it again and reports the file then.
    static void prepareFileTypeTable(const QString &programFolder);

private:
    explicit DocumentSchemes(EditDocument &doc);

    EditDocument &doc_;
    std::unique_ptr<vandrel::schemes::ParserTextSource> text_;
    vandrel::schemes::ParserDocument parser_;
};
