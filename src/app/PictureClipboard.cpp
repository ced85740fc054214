/*
 * Moves pictures between this program and the clipboard. TPictureMimeData offers a piece as PNG,
 * BMP or a Qt image, encoding the byte formats lazily through memory streams. HoldsPicture and
 * ReadPicture check clipboard data in one fixed order: own piece, PNG, the BMP type names, any Qt
 * image, then a local file URL. The clipboard wrappers apply these to the system clipboard, and
 * PutPictureOnClipboard hands a new mime object to the clipboard, which takes ownership of it.
 */
#include "PictureClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QUrl>
#include <functional>
#include <utility>

#include "BitmapImage.h"
#include "Exception.h"
#include "MemoryStream.h"
#include "PictureFiles.h"

namespace {

constexpr const char* kPngType = "image/png";
constexpr const char* kBmpType = "image/bmp";
// Qt's own type for an image in any format it reads or writes.
constexpr const char* kQtImageType = "application/x-qt-image";
// The names programs give BMP data on the clipboard.
const char* const kBmpTypes[] = {kBmpType, "image/x-bmp", "image/x-ms-bmp", "image/x-MS-bmp",
                                 "image/x-win-bitmap"};

// Returns the first BMP type name the data holds, in kBmpTypes order, or null when it holds none.
const char* BmpTypeOf(const QMimeData& data) {
    for (const char* type : kBmpTypes) {
        if (data.hasFormat(type)) {
            return type;
        }
    }
    return nullptr;
}

// Only the first URL counts, and only when it names a local file; a remote first URL gives an
// empty name even when later ones are local.
QString LocalFileOf(const QMimeData& data) {
    if (!data.hasUrls()) {
        return QString();
    }
    const QList<QUrl> urls = data.urls();
    return !urls.isEmpty() && urls.constFirst().isLocalFile() ? urls.constFirst().toLocalFile() : QString();
}

// The stream is rewound to 0 after the write, so the reader starts at the first byte rather than
// at the end the write left.
TPicture ReadBytes(const QByteArray& bytes, const std::function<TPicture(TStream&)>& read) {
    TMemoryStream stream;
    stream.Write(bytes.constData(), bytes.size());
    stream.SetPosition(0);
    return read(stream);
}

QByteArray WriteBytes(const TPicture& piece, const std::function<void(const TPicture&, TStream&)>& write) {
    TMemoryStream stream;
    write(piece, stream);
    // The stream's whole contents, from its start to its size, are copied out into the byte array.
    return QByteArray(reinterpret_cast<const char*>(stream.Memory()), qsizetype(stream.Size()));
}

}  // namespace

TPictureMimeData::TPictureMimeData(TPicture piece) : piece_(std::move(piece)) {}

QStringList TPictureMimeData::formats() const { return {kPngType, kBmpType, kQtImageType}; }

bool TPictureMimeData::hasFormat(const QString& mimeType) const { return formats().contains(mimeType); }

QVariant TPictureMimeData::retrieveData(const QString& mimeType, QMetaType) const {
    if (mimeType == kPngType) {
        // The PNG is encoded on the first request and kept in png_, so later requests return the
        // same bytes without encoding again.
        if (png_.isEmpty()) {
            png_ = WriteBytes(piece_, [](const TPicture& piece, TStream& stream) {
                WritePngPicture(piece, stream, gpfJust);
            });
        }
        return png_;
    }
    if (mimeType == kBmpType) {
        if (bmp_.isEmpty()) {
            bmp_ = WriteBytes(piece_,
                              [](const TPicture& piece, TStream& stream) { WriteBmpPicture(piece, stream); });
        }
        return bmp_;
    }
    if (mimeType == kQtImageType) {
        // The Qt image is converted again on each request and is not cached.
        return PictureToQImage(piece_);
    }
    // Qt makes every other image type from the image above.
    return QVariant();
}

// Accepts exactly the cases ReadPicture tries, so a true answer here means ReadPicture has a
// branch for the data.
bool HoldsPicture(const QMimeData* data) {
    return data != nullptr &&
           (qobject_cast<const TPictureMimeData*>(data) != nullptr || data->hasFormat(kPngType) ||
            BmpTypeOf(*data) != nullptr || data->hasImage() || !LocalFileOf(*data).isEmpty());
}

TClipboardPicture ReadPicture(const QMimeData* data) {
    if (data == nullptr) {
        return {};
    }
    // A piece copied from this program is taken as it is, with no encode and decode in between.
    if (const auto* own = qobject_cast<const TPictureMimeData*>(data)) {
        return {own->Piece(), QString()};
    }
    if (data->hasFormat(kPngType)) {
        return {ReadBytes(data->data(kPngType), [](TStream& stream) { return ReadPngPicture(stream); }),
                QString()};
    }
    if (const char* bmpType = BmpTypeOf(*data)) {
        return {ReadBytes(data->data(bmpType), [](TStream& stream) { return ReadBmpPicture(stream); }),
                QString()};
    }
    // This is the last of the picture formats; a null image after conversion raises
    // EInvalidGraphic rather than giving an empty picture.
    if (data->hasImage()) {
        const QImage image = qvariant_cast<QImage>(data->imageData());
        if (image.isNull()) {
            throw EInvalidGraphic("The clipboard's image cannot be read");
        }
        return {QImageToPicture(image), QString()};
    }
    // When the data holds no local file either, both fields come back empty.
    return {TPicture(), LocalFileOf(*data)};
}

bool ClipboardHoldsPicture() { return HoldsPicture(QGuiApplication::clipboard()->mimeData()); }

TClipboardPicture ReadClipboardPicture() { return ReadPicture(QGuiApplication::clipboard()->mimeData()); }

void PutPictureOnClipboard(TPicture piece) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    // An empty piece clears the clipboard instead of offering an empty picture.
    if (piece.Empty()) {
        clipboard->clear();
        return;
    }
    clipboard->setMimeData(new TPictureMimeData(std::move(piece)));
}
