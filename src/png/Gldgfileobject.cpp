/*
 * Wraps one owned TBitmap and passes the TGraphic operations on to it; most of them do nothing
 * when no bitmap is held. SetGraphic attaches lambdas that capture this, so the bitmap's change
 * and progress events reach Changed and Progress. ReleaseGraphic clears those lambdas before
 * ownership leaves. LoadFromStream and SaveToStream use the bitmap's own format, while ReadData
 * and WriteData go through the TVAROVE codec. The component-data pair wraps ReadData and WriteData
 * in one binary property block.
 */
#include "Gldgfileobject.h"

#include "ComponentStream.h"
#include "DibClipboard.h"
#include "Varove.h"

TGLDGraphicFileObject::~TGLDGraphicFileObject() = default;

TProgressEvent TGLDGraphicFileObject::ProgressForwarder() {
    // The lambda holds a raw this, so any bitmap carrying it must be detached before this object
    // goes away.
    return [this](TGraphic&, TProgressStage stage, int percent, bool redrawNow, const TRect& rect,
                  const std::string& message) { Progress(stage, percent, redrawNow, rect, message); };
}

void TGLDGraphicFileObject::Attach() {
    if (!graphic_) return;
    graphic_->OnChange = [this](TGraphic&) { Changed(); };
    graphic_->OnProgress = ProgressForwarder();
}

void TGLDGraphicFileObject::Detach() {
    if (!graphic_) return;
    // A released bitmap must not call back into an object that no longer owns it.
    graphic_->OnChange = nullptr;
    graphic_->OnProgress = nullptr;
}

void TGLDGraphicFileObject::SetGraphic(std::unique_ptr<TBitmap> graphic) {
    // The unique_ptr assignment destroys the previous bitmap here.
    graphic_ = std::move(graphic);
    Attach();
    // A change is signalled even when the new graphic is null.
    Changed();
}

std::unique_ptr<TBitmap> TGLDGraphicFileObject::ReleaseGraphic() {
    Detach();
    return std::move(graphic_);
}

void TGLDGraphicFileObject::Assign(const TGraphic& source) {
    // When the source is another file object, the general path is never taken, even if one side
    // holds no bitmap.
    if (const auto* other = dynamic_cast<const TGLDGraphicFileObject*>(&source)) {
        if (graphic_ && other->graphic_) {
            graphic_->Assign(*other->graphic_);
            Changed();
        }
        return;
    }
    if (graphic_) {
        graphic_->Assign(source);
        Changed();
    }
}

void TGLDGraphicFileObject::AssignTo(TGraphic& dest) const {
    if (graphic_) dest.Assign(*graphic_);
}

void TGLDGraphicFileObject::Draw(TBitmap& target, const TRect& rect) const {
    if (!Empty()) target.StretchDraw(rect, *graphic_);
}

bool TGLDGraphicFileObject::Empty() const { return !graphic_ || graphic_->Empty(); }

int TGLDGraphicFileObject::Width() const { return Empty() ? 0 : graphic_->Width(); }

int TGLDGraphicFileObject::Height() const { return Empty() ? 0 : graphic_->Height(); }

void TGLDGraphicFileObject::SetWidth(int width) {
    // Resizing is ignored while empty, so an empty bitmap cannot be given a size through this
    // object.
    if (!Empty()) graphic_->SetWidth(width);
}

void TGLDGraphicFileObject::SetHeight(int height) {
    if (!Empty()) graphic_->SetHeight(height);
}

void TGLDGraphicFileObject::SetTransparent(bool value) {
    if (graphic_) graphic_->SetTransparent(value);
    // The base class records the flag even when no bitmap is held.
    TGraphic::SetTransparent(value);
}

TPaletteEntries TGLDGraphicFileObject::GetPalette() const {
    return graphic_ ? graphic_->Palette() : TPaletteEntries{};
}

void TGLDGraphicFileObject::SetPalette(const TPaletteEntries& palette) {
    if (graphic_) graphic_->SetPalette(palette);
}

void TGLDGraphicFileObject::LoadFromStream(TStream& stream) {
    // The stream is read into a fresh bitmap, so a load that throws leaves the held bitmap
    // untouched. Only progress is forwarded during the load; SetGraphic attaches both handlers
    // afterwards.
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->OnProgress = ProgressForwarder();
    bitmap->LoadFromStream(stream);
    SetGraphic(std::move(bitmap));
}

void TGLDGraphicFileObject::SaveToStream(TStream& stream) const {
    if (!Empty()) graphic_->SaveToStream(stream);
}

void TGLDGraphicFileObject::LoadFromClipboardFormat(const std::vector<uint8_t>& dib) {
    // The DIB bytes are read into the held bitmap, and nothing happens when none is held.
    if (graphic_) DibToBitmap(dib.data(), dib.size(), *graphic_);
}

std::vector<uint8_t> TGLDGraphicFileObject::SaveToClipboardFormat() const {
    return Empty() ? std::vector<uint8_t>{} : BitmapToDib(*graphic_);
}

void TGLDGraphicFileObject::ReadData(TStream& stream) {
    auto bitmap = std::make_unique<TBitmap>();
    {
        TVAROVE png;
        png.SetImage(bitmap.get());
        png.LoadFromStream(stream);
    }
    SetGraphic(std::move(bitmap));
}

void TGLDGraphicFileObject::WriteData(TStream& stream) const {
    if (Empty()) return;
    TVAROVE png;
    // The picture is written at the gplSpeed compression level.
    png.CompressLevel = gplSpeed;
    png.SetImage(graphic_.get());
    png.SaveToStream(stream);
}

void TGLDGraphicFileObject::ReadComponentData(TStream& stream) {
    // ReadBinaryProperty frames one block and hands that block to ReadData.
    ReadBinaryProperty(stream, [this](TStream& block) { ReadData(block); });
}

void TGLDGraphicFileObject::WriteComponentData(TStream& stream) const {
    WriteBinaryProperty(stream, [this](TStream& block) { WriteData(block); });
}
