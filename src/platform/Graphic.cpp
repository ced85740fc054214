/*
 * Common behaviour for picture kinds. Files are loaded and saved through streams and the kind's
 * own LoadFromStream and SaveToStream, and change and progress are reported to handlers when they
 * are set.
 */
#include "Graphic.h"

#include "AtomicFile.h"
#include "Exception.h"
#include "FileStream.h"

void TGraphic::SetTransparent(bool value) {
    // Notifies only on a real change, so setting the same value fires no OnChange.
    if (transparent_ != value) {
        transparent_ = value;
        Changed();
    }
}

void TGraphic::LoadFromFile(const std::string& path) {
    TFileStream stream(path, TFileMode::fmOpenRead);
    LoadFromStream(stream);
}

void TGraphic::SaveToFile(const std::string& path) const {
    // The kind's SaveToStream writes into the stream that WriteFileAtomically supplies.
    WriteFileAtomically(path, [this](TStream& stream) { SaveToStream(stream); });
}

void TGraphic::Assign(const TGraphic&) {
    // The base accepts no source, so a kind must override this to be assignable.
    throw Exception("Cannot assign this kind of picture to another kind");
}

void TGraphic::Changed() {
    if (OnChange) {
        OnChange(*this);
    }
}

void TGraphic::Progress(TProgressStage stage, int percent, bool redrawNow, const TRect& rect,
                        const std::string& message) {
    if (OnProgress) {
        OnProgress(*this, stage, percent, redrawNow, rect, message);
    }
}
