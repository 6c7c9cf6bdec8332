#pragma once
// Our own reader of the RTF descriptions of older bases: paragraphs, character
// attributes, font and colour tables, font sizes, alignment, left and
// first-line indents, "\'hh" bytes (Windows-1251), "\u" characters, JPEG and
// PNG pictures. Unknown destinations are skipped.
#include <QByteArray>
#include <QString>

class QTextDocument;

// Replaces Doc's content with the RTF text. False, with Error set and Doc
// empty, when the bytes are no RTF or are damaged (nesting too deep, a
// binary run past the end). Skipped (optional) is set when content was
// dropped: metafile and bitmap pictures, objects, shapes, footnotes, tables,
// or the end of a text cut off inside its groups.
bool ReadRtf(const QByteArray& rtf, QTextDocument& doc, QString* error, bool* skipped = nullptr);
