// What a view asks of a lexer that styles some lines as soon as they change
// (a line of megabytes, see SchemeLexer): whether a change at a place falls
// on such a line, and to make a change there and style the line at once.
#pragma once

#include <QByteArray>

class ImmediateStyling {
public:
    virtual ~ImmediateStyling() = default;
    // Whether a change at the byte position falls on a line styled at once.
    virtual bool stylesAtOnce(long position) const = 0;
    // Inserts the UTF-8 bytes at the byte position and styles their line
    // right after, before the editor lays it out.
    virtual void insertAtOnce(long position, const QByteArray &bytes) = 0;
    // Deletes the bytes [position, position + length) of one line and
    // styles it right after.
    virtual void deleteAtOnce(long position, long length) = 0;
};
