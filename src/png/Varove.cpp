/*
 * Implements a picture object backed by a bitmap, loading PNG through TVAROVEReadStream and saving
 * through TVAROVEWriteStream. On load, the object hands the reader its events and password plus
 * pointers to its own time, chromaticity and gIFg fields. The reader fills the picture and the
 * freshly cleared alpha bitmap; the object then takes the reader's results back and aligns
 * transparency with the picture. Saving copies the settings into a writer. LoadFromStream and
 * SaveToStream use the external picture and alpha when they are set, and lend the progress event;
 * ReadData and WriteData always use the internal ones. A static registration object makes the
 * format known for the extension "PNG".
 */
#include "Varove.h"

#include "DibClipboard.h"
#include "PictureRegistry.h"
#include "VarovestreamReader.h"
#include "VarovestreamWriter.h"

namespace {

constexpr const char* kPngExtension = "PNG";
constexpr const char* kPngDescription = "PNG Format";

// Registrations alive; the format is registered while it is above 0.
int& RegistrationCount() {
    // A count rather than a flag, so that several registration objects pair up: only the first one
    // constructed registers, and only the last one destroyed unregisters.
    static int count = 0;
    return count;
}

// pHYs unit byte of a metre; every other value reads as an aspect ratio.
constexpr uint8_t kUnitMeter = 1;

// Lends an event to a picture's progress for the time of one load or save, so that the codec's
// progress reaches the graphic object's owner; the picture's own event comes back afterwards.
class TLentProgress {
public:
    TLentProgress(TBitmap& picture, const TProgressEvent& event)
        : picture_(picture), saved_(picture.OnProgress) {
        // An empty event leaves the picture's own event in place, and the destructor then restores
        // that same event.
        if (event) picture_.OnProgress = event;
    }
    // Because the event is restored in the destructor, an exception from the reader or writer
    // still gives the picture its own event back.
    ~TLentProgress() { picture_.OnProgress = std::move(saved_); }
    TLentProgress(const TLentProgress&) = delete;
    TLentProgress& operator=(const TLentProgress&) = delete;

private:
    TBitmap& picture_;
    TProgressEvent saved_;
};

}  // namespace

// The time starts as the construction time, which saving writes when UseSystemTime is off and no
// time has been set or loaded.
TVAROVE::TVAROVE() : time_(SystemPNGTime()) { SetGraphic(std::make_unique<TBitmap>()); }

TVAROVE::~TVAROVE() = default;

void TVAROVE::SetIDATSize(int size) {
    if (size < kMinIDATSize || size > kMaxIDATSize) {
        throw EVAROVE("PNG Param: Err IDAT Size(min:256  max:100000)");
    }
    idatSize_ = size;
}

TBitmap* TVAROVE::GetImage() const { return externalImage_ ? externalImage_ : Graphic(); }

void TVAROVE::SetImage(TBitmap* image) {
    externalImage_ = image;
    // Transparency follows the new picture, or the internal bitmap when image is nullptr.
    if (TBitmap* picture = GetImage()) SetTransFlag(*picture);
}

TBitmap* TVAROVE::GetAlphaBitmap() const { return externalAlpha_ ? externalAlpha_ : ownAlpha_.get(); }

void TVAROVE::SetABmp(TBitmap* alphaBitmap) { externalAlpha_ = alphaBitmap; }

bool TVAROVE::AlphaBitmapAssignTo(TGraphic& graphic) const {
    // Only the own alpha bitmap is copied, never an external one.
    if (ownAlpha_->Empty()) return false;
    graphic.Assign(*ownAlpha_);
    return true;
}

// Only the own alpha bitmap is cleared; an external one keeps its pixels.
void TVAROVE::FreeAlphaBitmap() { ownAlpha_->Clear(); }

void TVAROVE::SetTransColor(TColor color) {
    transColor_ = color;
    TBitmap* picture = GetImage();
    if (!picture || picture->Empty()) return;
    if (color == clNone) {
        SetTransparent(false);
    } else {
        picture->SetTransparentColor(color);
    }
}

void TVAROVE::SetTransparent(bool value) {
    TBitmap* picture = GetImage();
    // While transGuard_ is set, the value came from the picture itself, so the picture is left
    // alone; the base class's flag is set in either case.
    if (!transGuard_ && picture && picture->Transparent() != value) picture->SetTransparent(value);
    TGLDGraphicFileObject::SetTransparent(value);
}

void TVAROVE::SetTransFlag(const TBitmap& graphic) {
    PaletteModified = true;
    // When both flags already agree there is nothing to set, and Changed() alone reports the new
    // picture.
    if (Transparent() == graphic.Transparent()) {
        Changed();
        return;
    }
    transGuard_ = true;
    try {
        SetTransparent(graphic.Transparent());
    } catch (...) {
        transGuard_ = false;
        throw;
    }
    transGuard_ = false;
}

void TVAROVE::Draw(TBitmap& target, const TRect& rect) const {
    if (!Empty()) target.StretchDraw(rect, *GetImage());
}

bool TVAROVE::Empty() const {
    const TBitmap* picture = GetImage();
    return !picture || picture->Empty();
}

int TVAROVE::Width() const { return Empty() ? 0 : GetImage()->Width(); }

int TVAROVE::Height() const { return Empty() ? 0 : GetImage()->Height(); }

void TVAROVE::SetWidth(int width) {
    if (!Empty()) GetImage()->SetWidth(width);
    // The alpha bitmap is resized together with the picture so that its pixels stay aligned with
    // the picture's.
    if (!GetAlphaBitmap()->Empty()) GetAlphaBitmap()->SetWidth(width);
    Changed();
}

void TVAROVE::SetHeight(int height) {
    if (!Empty()) GetImage()->SetHeight(height);
    if (!GetAlphaBitmap()->Empty()) GetAlphaBitmap()->SetHeight(height);
    Changed();
}

TPaletteEntries TVAROVE::GetPalette() const {
    const TBitmap* picture = GetImage();
    return picture ? picture->Palette() : TPaletteEntries{};
}

void TVAROVE::SetPalette(const TPaletteEntries& palette) {
    if (TBitmap* picture = GetImage()) picture->SetPalette(palette);
    Changed();
}

void TVAROVE::AssignTo(TGraphic& dest) const {
    if (const TBitmap* picture = GetImage()) dest.Assign(*picture);
}

void TVAROVE::Assign(const TGraphic& source) {
    // Assign always fills the internal bitmap, so any external picture is dropped first.
    externalImage_ = nullptr;
    TBitmap& internal = Picture();
    // From another TVAROVE this copies the internal bitmap, the own alpha and the settings below.
    // HasAlpha, the gIFg data, Password, the events and the load options are not copied.
    if (const auto* other = dynamic_cast<const TVAROVE*>(&source)) {
        if (other->Graphic()) internal = *other->Graphic();
        *ownAlpha_ = *other->ownAlpha_;
        CompressLevel = other->CompressLevel;
        FilterType = other->FilterType;
        idatSize_ = other->idatSize_;
        InterlaceType = other->InterlaceType;
        GrayScale = other->GrayScale;
        Comment = other->Comment;
        BGColor = other->BGColor;
        transColor_ = other->transColor_;
        Gamma = other->Gamma;
        SignificantBits = other->SignificantBits;
        UnitSpecifier = other->UnitSpecifier;
        PixelsPerUnitX = other->PixelsPerUnitX;
        PixelsPerUnitY = other->PixelsPerUnitY;
        UseSystemTime = other->UseSystemTime;
        time_ = other->time_;
        chrm_ = other->chrm_;
    } else if (const auto* fileObject = dynamic_cast<const TGLDGraphicFileObject*>(&source)) {
        if (fileObject->Graphic()) internal.Assign(*fileObject->Graphic());
    } else {
        internal.Assign(source);
    }
    SetTransFlag(internal);
}

void TVAROVE::LoadFromClipboardFormat(const std::vector<uint8_t>& dib) {
    externalImage_ = nullptr;
    TBitmap& internal = Picture();
    DibToBitmap(dib.data(), dib.size(), internal);
    SetTransFlag(internal);
}

std::vector<uint8_t> TVAROVE::SaveToClipboardFormat() const {
    return Empty() ? std::vector<uint8_t>{} : BitmapToDib(*GetImage());
}

TBitmap& TVAROVE::Picture() {
    if (!GetImage()) SetGraphic(std::make_unique<TBitmap>());
    return *GetImage();
}

void TVAROVE::TakeOverReaderResults(const TVAROVEReadStream& reader) {
    HasAlpha = reader.HasAlpha;
    Comment = reader.Comment;
    BGColor = reader.BGColor;
    transColor_ = reader.TransColor;
    Gamma = reader.Gamma;
    // A unit byte of 1 becomes gpuMeter and every other value becomes gpuAspect, so loading never
    // yields gpuInch.
    UnitSpecifier = reader.ResolutionUnit == kUnitMeter ? gpuMeter : gpuAspect;
    PixelsPerUnitX = int(reader.ResolutionX);
    PixelsPerUnitY = int(reader.ResolutionY);
    SignificantBits = int(reader.SignificantBits);
    bitCount_ = reader.SourceBitDepth;
    GrayScale = reader.GrayScale;
}

void TVAROVE::LoadFromStream(TStream& stream) {
    TVAROVEReadStream reader;
    TBitmap& picture = Picture();
    reader.OnDecode = OnDecode;
    reader.OnPassword = OnPassword;
    reader.Password = Password;
    reader.CheckMacBinary = CheckMacBinary;
    reader.KeepHighColor = KeepHighColor;
    // The reader receives pointers rather than copies, so it reaches this object's own time,
    // chromaticity and gIFg fields.
    reader.Time = &time_;
    reader.Chrm = &chrm_;
    reader.GIFExt = &gifExt_;
    // The alpha is cleared before loading so that no alpha from an earlier picture remains when
    // the new file has none.
    FreeAlphaBitmap();
    reader.AlphaBitmap = GetAlphaBitmap();
    {
        // The inner block ends the loan as soon as the reader returns.
        TLentProgress lent(picture, OnProgress);
        reader.LoadFromStream(picture, stream, 0);
    }
    TakeOverReaderResults(reader);
    // Any non-zero interlace method counts as Adam7.
    InterlaceType = reader.InterlaceMethod == 0 ? gptNone : gptAdam7;
    SetTransFlag(picture);
}

void TVAROVE::ReadData(TStream& stream) {
    // External pointers are dropped so that the data always lands in the internal and own bitmaps.
    externalImage_ = nullptr;
    externalAlpha_ = nullptr;
    TBitmap& internal = Picture();
    TVAROVEReadStream reader;
    reader.Time = &time_;
    reader.Chrm = &chrm_;
    reader.GIFExt = &gifExt_;
    FreeAlphaBitmap();
    reader.AlphaBitmap = ownAlpha_.get();
    reader.LoadFromStream(internal, stream, 0);
    TakeOverReaderResults(reader);
    SetTransFlag(internal);
    Changed();
}

void TVAROVE::HandOverPictureSettings(TVAROVEWriteStream& writer) const {
    writer.GrayScale = GrayScale;
    writer.Comment = Comment;
    writer.BGColor = BGColor;
    writer.TransColor = transColor_;
    writer.Gamma = Gamma;
    writer.SignificantBits = SignificantBits;
    writer.UnitSpecifier = UnitSpecifier;
    writer.PixelsPerUnitX = PixelsPerUnitX;
    writer.PixelsPerUnitY = PixelsPerUnitY;
    writer.Time = &time_;
    writer.Chrm = &chrm_;
    writer.GIFExt = &gifExt_;
}

void TVAROVE::SaveToStream(TStream& stream) const {
    TBitmap released;
    // When the held graphic has been released, an empty local bitmap is written instead.
    TBitmap& picture = GetImage() ? *GetImage() : released;
    TVAROVEWriteStream writer;
    HandOverPictureSettings(writer);
    writer.CompressLevel = CompressLevel;
    writer.FilterType = FilterType;
    writer.SetIDATSize(idatSize_);
    writer.InterlaceType = InterlaceType;
    writer.UseSystemTime = UseSystemTime;
    writer.OnEncode = OnEncode;
    writer.Password = Password;
    // Without HasAlpha, the writer gets no alpha bitmap even when the alpha bitmap holds pixels.
    if (HasAlpha) writer.AlphaBitmap = GetAlphaBitmap();
    TLentProgress lent(picture, OnProgress);
    writer.SaveToStream(picture, stream);
}

void TVAROVE::WriteData(TStream& stream) const {
    const TBitmap* internal = Graphic();
    // Nothing is written for a missing or empty internal bitmap, even when an external picture is
    // set.
    if (!internal || internal->Empty()) return;
    TVAROVEWriteStream writer;
    HandOverPictureSettings(writer);
    if (HasAlpha) writer.AlphaBitmap = ownAlpha_.get();
    writer.SaveToStream(*internal, stream);
}

TVAROVEFormatRegistration::TVAROVEFormatRegistration() {
    // The post-increment sees the count before this object, so registration happens only when it
    // was 0.
    if (RegistrationCount()++ == 0) {
        PictureFileFormats().RegisterFileFormat(kPngExtension, kPngDescription,
                                                [] { return std::make_unique<TVAROVE>(); });
    }
}

TVAROVEFormatRegistration::~TVAROVEFormatRegistration() {
    if (--RegistrationCount() == 0) PictureFileFormats().UnregisterFileFormat(kPngExtension);
}

namespace {

// Constructed during static initialisation and destroyed at program exit, so the format stays
// registered for the program's whole run.
const TVAROVEFormatRegistration kVaroveFormatRegistration;

}  // namespace
