#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Bitmap.h"
#include "Graphic.h"

class TStream;

// Base of the file-format graphics: owns one held bitmap, forwards the graphic operations to it
// and persists itself inside a component stream as PNG. While a bitmap is held, its change and
// progress notifications arrive as this object's.
class TGLDGraphicFileObject : public TGraphic {
public:
    TGLDGraphicFileObject() = default;
    ~TGLDGraphicFileObject() override;

    TBitmap* Graphic() const { return graphic_.get(); }
    // Frees the held bitmap, holds the new one (which may be none) and signals a change.
    void SetGraphic(std::unique_ptr<TBitmap> graphic);
    // Hands the held bitmap, detached from this object, to the caller.
    std::unique_ptr<TBitmap> ReleaseGraphic();

    // Another file object: its held bitmap is copied when both hold one. Any other graphic is
    // copied into the held bitmap when there is one.
    void Assign(const TGraphic& source) override;
    // dest takes a copy of the held bitmap, when there is one.
    virtual void AssignTo(TGraphic& dest) const;

    void Draw(TBitmap& target, const TRect& rect) const override;
    bool Empty() const override;
    int Width() const override;
    int Height() const override;
    void SetWidth(int width) override;
    void SetHeight(int height) override;
    void SetTransparent(bool value) override;
    // No palette (empty) without a held bitmap.
    virtual TPaletteEntries GetPalette() const;
    virtual void SetPalette(const TPaletteEntries& palette);

    // The held bitmap in BMP format. A failed load keeps the previous bitmap.
    void LoadFromStream(TStream& stream) override;
    // Writes nothing without a held, non-empty bitmap.
    void SaveToStream(TStream& stream) const override;

    // Device-independent-bitmap bytes (a BMP file without its file header).
    virtual void LoadFromClipboardFormat(const std::vector<uint8_t>& dib);
    virtual std::vector<uint8_t> SaveToClipboardFormat() const;

    // The "Data" property of a component stream: the picture as a PNG file.
    virtual void ReadData(TStream& stream);
    virtual void WriteData(TStream& stream) const;
    // The property framed as one block of the component stream; an empty picture writes an empty block.
    void ReadComponentData(TStream& stream);
    void WriteComponentData(TStream& stream) const;

private:
    // Hands a bitmap's progress reports on as this object's.
    TProgressEvent ProgressForwarder();
    void Attach();
    void Detach();

    std::unique_ptr<TBitmap> graphic_;
};
