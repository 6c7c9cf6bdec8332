#pragma once
// Film descriptions as they are stored inside the compressed block, and the
// rich-text document they are edited and shown in.
//
// Our own format, the container:
//   "KLD1"
//   int32 n, n bytes: the document as HTML in Windows-1251; characters the
//       code page cannot hold are numeric character references
//   int32 picture count, then per picture: its name (stored string), int32
//       length, the JPEG bytes
// all little-endian. Images in the HTML refer to the pictures by name.
// Older descriptions are RTF ("{\rtf"); anything else comes from another
// program and is kept byte for byte.
//
// A description document resolves images only from its own pictures: no
// file, network or data: address is ever read, so a base cannot pull the
// user's files in. A picture that does not decode shows as an empty frame
// and keeps its bytes.
#include <QByteArray>
#include <QImage>
#include <QString>
#include <QVariant>

class QTextDocument;

enum class TDescriptionKind { Empty, Kld1, Rtf, Foreign };

TDescriptionKind DetectDescriptionKind(const QByteArray& unpacked);

// Fills Doc from unpacked description bytes ("KLD1", RTF or none). False,
// with Error set and Doc empty, for a damaged or foreign description.
// Skipped (optional) is set when an RTF description held content the reader
// dropped (metafile pictures, objects, tables); such a description must be
// kept as it is unless the user agrees to replace it.
bool LoadDescription(const QByteArray& unpacked, QTextDocument& doc, QString* error,
                     bool* skipped = nullptr);
// The container bytes of a document (before the block compression). Pictures
// that are not JPEG yet are written as JPEG; JPEG bytes are written as they
// were read.
QByteArray SaveDescription(const QTextDocument& doc);
// The description's text without formatting, for panes and plug-ins; empty
// when it cannot be read.
QString DescriptionPlainText(const QByteArray& unpacked);
// What a pane or the editor shows for a description it cannot show.
QString UnreadableDescriptionNotice(qsizetype size);

// Makes every picture of the document that is not JPEG a JPEG picture; each
// keeps its place and alignment in the text.
void PicturesToJPEG(QTextDocument& doc);

// What a view of a description (QTextEdit, QTextBrowser) answers from its
// loadResource for anything its document does not hold: the empty frame
// for an image, nothing else. Every picture name of a loaded description
// already resolves to the document's own resources.
QVariant DescriptionLoadResource(int type);
// Empties the document and its pictures.
void ResetDescriptionDocument(QTextDocument& doc);
// Adds a picture to the document's pictures from its file bytes (JPEG bytes
// are kept, other formats become JPEG when stored) and returns its name for
// an image format; empty when the bytes are no picture Qt reads.
QString AddDescriptionPicture(QTextDocument& doc, const QByteArray& bytes);
// Adds a picture with the bytes it is stored with, kept as they are (an
// empty frame when they do not decode); Wanted empty takes a new name.
QString AddStoredPicture(QTextDocument& doc, const QString& wanted, const QByteArray& bytes);
// The same for an image in memory (pasted, dropped).
QString AddDescriptionImage(QTextDocument& doc, const QImage& image);
// The bytes a picture of the document will be stored with; empty for a name
// that is no picture of the document.
QByteArray DescriptionPictureBytes(const QTextDocument& doc, const QString& name);
// Names of the pictures the text shows, in document order, each once.
QStringList DescriptionPictureNames(const QTextDocument& doc);
