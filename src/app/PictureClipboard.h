#pragma once

#include <QByteArray>
#include <QMimeData>
#include <QString>

#include "Picture.h"

// A piece put on the clipboard. Other programs get it as PNG and BMP from our own codecs (exact
// pixels, a palette piece with its palette, its alpha or transparent colour) and as an image in every
// other format Qt writes (JPEG, PPM...); each is made only when a program asks for it. Pasting in
// this program takes the piece itself.
class TPictureMimeData : public QMimeData {
    Q_OBJECT

public:
    explicit TPictureMimeData(TPicture piece);

    const TPicture& Piece() const { return piece_; }

    QStringList formats() const override;
    bool hasFormat(const QString& mimeType) const override;

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override;

private:
    TPicture piece_;
    // Made on the first request.
    mutable QByteArray png_;
    mutable QByteArray bmp_;
};

// What paste finds on the clipboard: a picture, or the location of a picture file (as a file
// manager copies a file); both empty when there is neither.
struct TClipboardPicture {
    TPicture Picture;
    QString FileName;
};

// The clipboard data holds a picture (ours, PNG, BMP or any image Qt reads) or a local file's
// location.
bool HoldsPicture(const QMimeData* data);
// The picture or file location of the data, the first of these found: our own piece, PNG (read by
// our codec, with alpha), BMP (with its alpha mask), any other image Qt reads (with alpha), the
// first local file of a list of locations. Raises when the picture offered cannot be read.
TClipboardPicture ReadPicture(const QMimeData* data);

// The same on the system clipboard.
bool ClipboardHoldsPicture();
TClipboardPicture ReadClipboardPicture();
// Replaces the clipboard's contents by the piece; an empty piece just empties the clipboard.
void PutPictureOnClipboard(TPicture piece);
