// Moving an editor document's text between the disk and the editor.
#pragma once

#include <string>

class EditDocument;

namespace documents {

// Loads path into doc. codePage < 0 detects. Returns 0 loaded, -1 the file
// could not be read or decoded (reason in error; text and code-page fields
// of doc unchanged), -2 no document, -3 the file does not exist. The file's
// first line break becomes doc's (LF for a file without one).
int loadDocumentFromFile(const std::u16string &path, EditDocument *doc, int codePage, std::u16string &error);

// Writes doc's text to path atomically in codePage (< 0 as 0: UTF-8), with a
// mark when usePreamble. When a character cannot be written in the code page
// the user is asked (task message box) whether to save with "?" in its
// place. Returns 0 saved, -1 failed (error says what happened and that the
// file was not changed), -2 no document, -4 the user declined. Every line
// break is written as doc's own, or as the one saveFileFormat forces (1 CR
// LF, 2 LF, 3 CR; 0 forces none; other values CR LF), which then becomes
// doc's; nothing else of doc changes.
int saveDocumentToFile(const std::u16string &path, EditDocument *doc, int codePage, bool usePreamble,
                       int saveFileFormat, std::u16string &error);

} // namespace documents
